/*
 * Derives the status chips and the operator messages from one OperatorSituation without changing
 * it. Small helpers work out the chip values, while the messages pass through a MessageList that
 * drops empty and repeated texts and finally moves info messages to the end. Camera, audio and
 * clipping messages are gathered only while the program runs; the others do not depend on that.
 */
#include "model/OperatorSituation.hpp"

#include <algorithm>

#include "base/Text.hpp"
#include "base/Url.hpp"

namespace quelvo {

namespace {

using Severity = OperatorMessage::Severity;
using Tone = OperatorStatus::Tone;

// The first source of a text wins, whatever its severity.
class MessageList {
  public:
    void add(const std::optional<std::string>& text, Severity severity) {
        // Unset and empty texts both count as no message, so callers can pass optional fields and
        // built strings without checking them first.
        if (!text || text->empty()) return;
        const bool known = std::ranges::any_of(
            messages_, [&](const OperatorMessage& message) { return message.text == *text; });
        if (!known) messages_.push_back({*text, severity, false});
    }

    // Moves the messages out, so it is called once, after the last add.
    std::vector<OperatorMessage> take() {
        // The partition is stable, so the order of adding survives within each group: warning A,
        // info B, error C comes out as A, C, B. Errors are not moved ahead of warnings.
        std::ranges::stable_partition(messages_, [](const OperatorMessage& message) {
            return message.severity != Severity::info;
        });
        return std::move(messages_);
    }

  private:
    std::vector<OperatorMessage> messages_;
};

std::string programValue(const OperatorSituation& s) {
    // The slot counts from zero, so slot 0 reads "Clip 1". A clip wins over the waiting screen,
    // which in turn wins over the running state.
    if (s.status.clips.visualSlot) return "Clip " + std::to_string(*s.status.clips.visualSlot + 1);
    if (s.status.pregame) {
        return s.breakMessage == BreakMessage::intermission ? "Intermission" : "Starting soon";
    }
    return s.status.running ? "Running" : "Standby";
}

OperatorStatus cameraStatus(const OperatorSituation& s) {
    const CameraSignal& signal = s.status.signal(s.status.activeCamera);
    OperatorStatus chip{"Camera", "", Tone::secondary, ""};
    // Tested before health, so a camera that still counts as healthy shows orange while its
    // connection is weak.
    if (signal.weakConnection) {
        chip.value = signal.compactStatus();
        chip.color = Tone::orange;
    } else if (s.status.cameraHealthy) {
        chip.value = CameraSlots::title(s.status.activeCamera);
        chip.color = Tone::green;
    } else {
        // Without an assigned camera ID the chip reads "Slate"; with one that is not healthy it
        // reads "Not ready". The colour stays secondary in both cases.
        chip.value =
            s.cameraIDs[CameraSlots::index(s.status.activeCamera)].empty() ? "Slate" : "Not ready";
    }
    // Empty parts are skipped before the line feed is added, so a note with only one of the two
    // texts has no blank line.
    for (const std::string* part : {&s.status.camera, &s.status.cameraFormat}) {
        if (part->empty()) continue;
        if (!chip.note.empty()) chip.note += "\n";
        chip.note += *part;
    }
    return chip;
}

std::string audioValue(const OperatorSituation& s) {
    // A selected audio input wins over the test tone: with both set, the chip tells only whether
    // the input delivers.
    if (!s.audioID.empty()) return s.status.audioHealthy ? "Receiving" : "No samples";
    return s.testTone ? "Test tone" : "No commentary";
}

std::string scoreValue(const OperatorSituation& s) {
    // Local and manual scoring are tested before staleness, so neither reads "Delayed". The chip's
    // colour is chosen separately in operatorStatuses, from the loaded session and staleness
    // alone.
    if (s.localScoring) return "Local";
    if (s.adHocSession) return "Manual";
    if (s.scoreboardStale) return "Delayed";
    return s.hasLoadedSession ? "Connected" : "Not loaded";
}

std::string archiveValue(const EngineStatus& status) {
    // Finalizing wins over recording, so the value reads as saving even if both flags are set.
    if (status.finalizing) return "Saving\u2026";
    return status.recording ? "Recording" : "Stopped";
}

bool destinationIsPlainRtmp(const OperatorSituation& s) {
    // A missing or unparsable server counts as not plain RTMP and gives no message. The scheme
    // must match in full, so "rtmps" does not count either.
    if (!s.destinationServer) return false;
    const std::optional<Url> url = Url::parse(*s.destinationServer);
    return url && url->scheme() == "rtmp";
}

void addStorageMessage(const OperatorSituation& s, MessageList& list) {
    // Until a check has been made, storageSpace may hold just its default value, which must not be
    // reported as a finding.
    if (!s.storageChecked) return;
    list.add(s.storageSpace.warning(),
             s.storageSpace.blocksRecording() ? Severity::error : Severity::warning);
}

void addCameraMessages(const OperatorSituation& s, MessageList& list) {
    const EngineStatus& status = s.status;
    // This pass includes the active camera, unlike the last one below, since a weak connection can
    // be reported while the picture still arrives.
    for (CameraSlot slot : CameraSlots::allCases) {
        const CameraSignal& signal = status.signal(slot);
        if (!signal.weakConnection) continue;
        list.add(CameraSlots::title(slot) + ": " + signal.message +
                     ". Move closer to the router or enable Low bandwidth on the phone.",
                 Severity::warning);
    }
    // The active camera counts as lost only if an ID is assigned, it is not healthy and no frame
    // is being held. An unassigned slot therefore raises no alarm.
    const bool activeLost = !s.cameraIDs[CameraSlots::index(status.activeCamera)].empty() &&
                            !status.cameraHealthy &&
                            !status.signal(status.activeCamera).holdingFrame;
    // At most one of these three messages is added. The clip is tested before the waiting screen,
    // as in programValue, so the text names what viewers see in place of the camera.
    if (activeLost && status.clips.hasVisual()) {
        list.add("Camera unavailable \u2014 clip continues. Check camera before returning.",
                 Severity::warning);
    } else if (activeLost && status.pregame) {
        list.add(
            "Camera unavailable \u2014 waiting screen continues. Check camera before "
            "returning.",
            Severity::warning);
    } else if (activeLost) {
        list.add("Camera: " + status.camera +
                     " \u2014 showing standby slate. Cut to another ready camera.",
                 Severity::warning);
    }
    for (CameraSlot slot : CameraSlots::allCases) {
        const CameraSignal& signal = status.signal(slot);
        // The active camera is left out because its loss is handled above with advice that fits
        // the program. Unconfigured slots and those holding a frame stay silent.
        if (slot == status.activeCamera || !signal.configured || signal.healthy ||
            signal.holdingFrame) {
            continue;
        }
        list.add(CameraSlots::title(slot) + ": " + signal.message, Severity::warning);
    }
}

void addRunningMessages(const OperatorSituation& s, MessageList& list) {
    const EngineStatus& status = s.status;
    addCameraMessages(s, list);
    if (!s.audioID.empty() && !status.audioHealthy) {
        list.add("Commentary: " + status.audio, Severity::warning);
    }
    if (!s.ambientID.empty() && !status.ambientHealthy) {
        list.add("Ambient: " + status.ambient, Severity::warning);
    }
    // A PiP that uses the active camera is left to the camera messages above, and a held frame
    // does not count as lost.
    if (s.pipVisible && s.pipCamera != status.activeCamera && !s.pipHealthy &&
        !status.signal(s.pipCamera).holdingFrame) {
        list.add("PiP signal lost \u2014 hidden until its camera returns. Main program continues.",
                 Severity::warning);
    }
    // One clipped sample is enough. The three levels are tested independently, so one loud source
    // can bring up its own message and the mix message together.
    if (status.level.clippedSamples > 0) {
        list.add("Commentary clipping \u2014 lower board output or gain.", Severity::warning);
    }
    if (status.ambientLevel.clippedSamples > 0) {
        list.add("Ambient clipping \u2014 lower camera/board output or ambient gain.",
                 Severity::warning);
    }
    if (status.mixLevel.clippedSamples > 0) {
        list.add("Mix clipping \u2014 lower a source gain.", Severity::warning);
    }
}

}  // namespace

std::vector<OperatorStatus> OperatorSituation::operatorStatuses() const {
    // Compared with the exact text, so a new wording of checklistStatus must be changed here too
    // or the chip loses its red.
    const bool onAir = checklistStatus == "ON AIR";
    return {
        {"Broadcast", text::capitalized(checklistStatus), onAir ? Tone::red : Tone::secondary,
         broadcastNote},
        {"Program", programValue(*this), status.running ? Tone::green : Tone::secondary,
         status.pregame ? "Waiting screen replaces the camera picture. Select a camera to "
                          "return. Live audio continues."
                        : "Local program processing; independent of broadcasting and recording."},
        cameraStatus(*this),
        {"Audio", audioValue(*this), status.audioHealthy ? Tone::green : Tone::secondary,
         commentaryNote},
        {"Score", scoreValue(*this),
         hasLoadedSession && !scoreboardStale ? Tone::green : Tone::secondary, scoreStatus},
        {"Archive", archiveValue(status), status.recording ? Tone::red : Tone::secondary,
         status.finalizing ? "Finishing the recording. Wait before quitting."
                           : "Local recording is independent of YouTube. Saved files remain in "
                             "Review Files."},
    };
}

std::vector<OperatorMessage> OperatorSituation::operatorMessages() const {
    MessageList list;
    // The order of these calls is the order shown, apart from info messages. It also settles the
    // severity of repeated texts: a last error that returns as a notice stays an error, because it
    // was added first.
    list.add(status.lastError, Severity::error);
    list.add(controllerClockWarning, Severity::warning);
    list.add(healthHistoryIssue, Severity::warning);
    list.add(remoteHealthIssue, Severity::warning);
    addStorageMessage(*this, list);
    list.add(status.replay.error, Severity::warning);
    list.add(status.highlightIssue, Severity::warning);
    list.add(status.clips.issue, Severity::warning);
    for (const std::string& notice : notices) list.add(notice, Severity::warning);
    // The one entry that brings its own severity, and so the only way an info message can get into
    // the list.
    if (checkFeedback) list.add(checkFeedback->text, checkFeedback->severity);
    if (publisherState == "reconnecting") list.add(publisherMessage, Severity::warning);
    if (status.running) addRunningMessages(*this, list);
    // Staleness alone is not enough: without a game session or a selected scoring rehearsal, the
    // score status is not reported.
    if ((gameSession || scoringRehearsalSelected) && scoreboardStale) {
        list.add(scoreStatus, Severity::warning);
    }
    if (destinationIsPlainRtmp(*this)) {
        list.add(isNFHS ? "NFHS requires outbound RTMP on port 1935. If the school network "
                          "blocks it, use an approved connection or ask IT to enable the NFHS "
                          "destination."
                        : "Standard RTMP may be blocked by school networks. Configure secure "
                          "RTMPS / 443 in the event assignment.",
                 Severity::warning);
    }
    // Either kind of drop brings up the message, with both counts in it: 3 frames and no audio
    // read "3 video / 0 audio". Recovered ticks are only reported along with drops and never cause
    // the message themselves.
    if (status.droppedFrames + status.droppedAudioBuffers > 0) {
        list.add("Dropped recording writes this session: " + std::to_string(status.droppedFrames) +
                     " video / " + std::to_string(status.droppedAudioBuffers) +
                     " audio. Recovered ticks: " + std::to_string(status.recoveredTicks) + ".",
                 Severity::warning);
    }
    return list.take();
}

}  // namespace quelvo
