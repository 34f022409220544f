/*
 * Turns one reading of the model into the checklist's titles, hints, row marks and tones. Nothing
 * is stored between calls, and the first matching rule wins, so the order of the tests is part of
 * the behaviour. The current phase and the next action come from BroadcastChecklist and
 * BroadcastActions; this code only puts them into words. Sessions that stay local have their own
 * titles and hints, and work under way takes over the main button's title.
 */
#include "model/CompactChecklistState.hpp"

#include "base/LinuxPlaces.hpp"
#include "base/LocalDateText.hpp"
#include "model/BroadcastChecklist.hpp"
#include "model/BroadcastState.hpp"

namespace quelvo {

namespace {

using Row = CompactChecklistState::Row;

// Erases each occurrence and searches on from the same position, where the rest of the text has
// moved up. The part must not be empty, as find would match it there again without end.
std::string removed(std::string text, const std::string& part) {
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at)) {
        text.erase(at, part.size());
    }
    return text;
}

// Phases run from 0 to 3, and the default branch stands for the last one.
std::string localHint(const CompactChecklistState::Snapshot& s, int phase) {
    switch (phase) {
        case 0:
            return "Offline preview and recording only";
        case 1:
            return "Choose inputs or use the test slate";
        case 2:
            return s.checklist.engineRecording ? "Recording locally · YouTube is disabled"
                                               : "Try overlays and replay · then record";
        default:
            return s.engineFinalizing ? "Saving your test recording"
                                      : "Stop the preview, then review your files";
    }
}

// A pause outranks everything else, then comes the verified YouTube state, then the viewer check
// while the checklist is not idle. Once it is idle, a broadcast that had started asks for its end
// to be confirmed rather than offering to send again.
std::string liveHint(const CompactChecklistState::Snapshot& s) {
    const BroadcastChecklist::Snapshot& c = s.checklist;
    if (c.sendingPaused) return "Sending paused · resume when ready";
    // The service name is dropped to leave only the state: "YouTube · Live" would read "Live".
    if (c.verifiedLifecycle) return removed(s.youtubeLabel, "YouTube · ");
    if (!c.idle()) {
        return s.returnConfirmed ? "Viewer checked · keep monitoring"
                                 : "Verify the viewer's picture and sound";
    }
    return c.broadcastWasStarted ? "Confirm the event has ended" : "Ready to send your program";
}

std::string broadcastHint(const CompactChecklistState::Snapshot& s, int phase) {
    switch (phase) {
        case 0:
            return "Game code or ad-hoc broadcast";
        case 1:
            // A hint about the inputs comes before recording and checks, which both depend on
            // having the right inputs.
            if (s.inputChecklistHint) return *s.inputChecklistHint;
            if (BroadcastChecklist::action(s.checklist) == NextAction::startRecording) {
                return "Record a short picture and sound check";
            }
            return s.checklist.checksPassed ? "Confirm picture, sound and sync"
                                            : "Run checks before sending";
        case 2:
            return liveHint(s);
        default:
            return s.engineFinalizing ? "Finishing the local recording"
                                      : "Finish recording, then review your files";
    }
}

// Names one task even when several run: saving while checks are running reads "Saving…". Null
// means that nothing listed here is under way, and primaryTitle then goes on to the next action.
const char* busyTitle(const CompactChecklistState::Snapshot& s) {
    if (s.engineFinalizing) return "Saving…";
    if (s.youtubeBusy) return "Checking YouTube…";
    if (s.checksRunning) return "Running checks…";
    if (s.applyingInputs) return "Applying inputs…";
    if (s.modelBusy) return "Connecting…";
    if (s.outputStarting) return "Starting…";
    return nullptr;
}

// Resuming comes first, so a paused relay test also reads "Resume sending". The relay test comes
// before the choice of service, so it never names NFHS.
std::string startSendingTitle(const CompactChecklistState::Snapshot& s) {
    if (s.checklist.sendingPaused) return "Resume sending";
    if (s.checklist.relayMode) return "Start relay test…";
    return s.isNFHS ? "Start sending to NFHS" : "Start sending broadcast";
}

std::string saveTitle(const CompactChecklistState::Snapshot& s) {
    if (s.checklist.localOnly) return "Finish test & save";
    return s.checklist.idle() ? "Save & finish" : "Stop sending…";
}

}  // namespace

std::array<std::string, 4> CompactChecklistState::titles(const Snapshot& s) {
    if (!s.checklist.localOnly) {
        return {"Load broadcast", "Connect & check", "Broadcast live", "Save & finish"};
    }
    return {s.offlineSample ? "Load sample game" : "Load scoring test", "Connect & preview",
            "Record local test", "Save & review"};
}

// Rows before the current phase are complete and later ones pending: in phase 2, rows 0 and 1 are
// complete, row 2 is current and row 3 is pending. Row 3 has no later phase to complete it, so the
// finished flag does that.
CompactChecklistState::Row CompactChecklistState::row(const Snapshot& s, int phase) {
    const int current = BroadcastChecklist::phase(s.checklist);
    if (phase < current || (phase == 3 && s.checklist.finished)) return Row::complete;
    if (phase == current && !s.checklist.finished) return Row::current;
    return Row::pending;
}

std::string CompactChecklistState::phaseHint(const Snapshot& s) {
    const int phase = BroadcastChecklist::phase(s.checklist);
    return s.checklist.localOnly ? localHint(s, phase) : broadcastHint(s, phase);
}

std::string CompactChecklistState::primaryTitle(const Snapshot& s) {
    // Busy text replaces the action's title only; whether the button may be pressed is decided in
    // primaryDisabled.
    if (const char* busy = busyTitle(s)) return busy;
    switch (BroadcastActions::nextOf(s)) {
        case BroadcastAction::newBroadcast:
            return "New broadcast";
        case BroadcastAction::startProgram:
            return "Start program";
        case BroadcastAction::applyInputs:
            return "Apply input changes";
        case BroadcastAction::selectInputs:
            return "Select inputs";
        case BroadcastAction::record:
            return "Start recording";
        case BroadcastAction::runChecks:
            return "Run checks";
        case BroadcastAction::confirmReadiness:
            return "Confirm readiness";
        case BroadcastAction::connectYouTube:
            return s.youtubeConnectionTitle;
        case BroadcastAction::startYouTube:
            return "Start YouTube stream…";
        case BroadcastAction::startSending:
            return startSendingTitle(s);
        case BroadcastAction::openViewer:
            return "Open viewer";
        case BroadcastAction::checkYouTubeStatus:
            // The same status check is worded more fully when finishing the broadcast is what the
            // checklist asks for next.
            return BroadcastChecklist::action(s.checklist) == NextAction::finishBroadcast
                       ? "Check YouTube status"
                       : "Check status";
        case BroadcastAction::finishManually:
            return "Finish broadcast…";
        case BroadcastAction::stopProgram:
        // Both stops share one title rule, which looks at whether the session is local and whether
        // it is idle, not at which stop was chosen.
        case BroadcastAction::stopSending:
            return saveTitle(s);
        case BroadcastAction::reviewFiles:
            return "Review files";
        default:
            break;
    }
    return "Review settings";
}

bool CompactChecklistState::primaryDisabled(const Snapshot& s) {
    return !BroadcastActions::primaryEnabled(s);
}

// Saving is tested first, so the closing of a file never reads as a recording still running.
// "Recording off" is left for a session in which no archive was started.
std::string CompactChecklistState::recordingText(const Snapshot& s) {
    if (s.engineFinalizing) return "Saving…";
    if (s.checklist.engineRecording) return "Recording on";
    if (!s.checklist.archiveWasStarted) return "Recording off";
    // A recording that failed is never called saved: what it kept is what its manifest lists.
    return s.recordingFailure ? "Recording incomplete" : "Recording saved";
}

std::optional<std::string> CompactChecklistState::recordingFailureText(const Snapshot& s) {
    // These tests mirror the earlier exits of recordingText, so a reason is given only when that
    // text is "Recording incomplete". Change the two together.
    if (s.engineFinalizing || s.checklist.engineRecording || !s.checklist.archiveWasStarted) {
        return std::nullopt;
    }
    return s.recordingFailure;
}

CompactChecklistState::Tone CompactChecklistState::inputTone(const InputApplicationState& inputs) {
    if (!inputs.running) return Tone::secondary;
    // Tested before applying: changes that are still unapplied keep the attention tone even while
    // an application is under way.
    if (inputs.unapplied()) return Tone::attention;
    if (inputs.applying) return Tone::secondary;
    return inputs.healthy ? Tone::success : Tone::attention;
}

std::string CompactChecklistState::formattedStart(const std::string& start) {
    auto time = parseInternetDate(start, FractionalSeconds::allowed);
    if (!time) return start;
    return abbreviatedLocalDateTime(*time) + " (" + linuxPlaces::computer + " time)";
}

// The special cases come before the general ones they could fall under: a scoring rehearsal or an
// offline demo is named as such before the plain local line is considered. A broadcast with
// neither a local mode nor a game session is described as ad-hoc to YouTube.
std::string CompactChecklistState::sourceLine(const BroadcastState& b) {
    const auto& adHoc = b.adHocSession().get();
    if (b.scoringRehearsalSelected().get()) return "Live scores · Local recording only";
    if (adHoc && adHoc->isDemo()) return "00000 · Offline test";
    if (b.isLocalOnly()) return "Ad-hoc · Local recording only";
    if (b.relayTestMode()) return "40619 · Cloud relay test";
    const auto& session = b.gameSession().get();
    if (!session) return "Ad-hoc · Local → YouTube";
    return session->game.broadcastCode.value_or("") + " · Local → " +
           (b.isNFHS() ? "NFHS" : "YouTube");
}

}  // namespace quelvo
