/*
 * Composes the question, explanation and button texts shown before a broadcast action, reading the
 * models at the moment of the call and changing nothing. The entry point selects by kind of
 * action; going live and stopping output go through helpers because their wording also varies with
 * relay test mode and the provider. The YouTube start and end texts prefer what the YouTube state
 * reports and fall back when it is absent. The closing flag of each result is true for stopping,
 * ending and cancelling, and false for starting, resuming and resetting.
 */
#include "model/presentation/BroadcastConfirmation.hpp"

#include "base/LinuxPlaces.hpp"
#include "model/BroadcastState.hpp"
#include "model/LiveScoreLoop.hpp"
#include "model/PreflightChecks.hpp"
#include "model/QuelvoModel.hpp"
#include "model/YouTubeControl.hpp"
#include "model/YouTubeLifecycle.hpp"
#include "model/presentation/ProviderName.hpp"

namespace quelvo {

namespace {

using Kind = BroadcastConfirmation::Kind;

// Joined once during static initialisation, so it can only hold wording that does not depend on
// the current broadcast.
const std::string relayTestMessage =
    "Code 40619 \u00B7 Kestrels test only. Your camera and microphone are recorded locally and "
    "sent to the cloud. The operator may forward them to an unlisted YouTube test; anyone with its "
    "link can watch. Five-minute cloud QA starts only after YouTube confirms live. " +
    linuxPlaces::thisComputerAtStart +
    " has a separate 14-minute safety cutoff. Local recording continues until stopped.";

std::string eventTitle(const QuelvoModel& model) {
    const auto& state = model.youtube().youtubeState().get();
    // Only an absent title leads to the fallback; one that is present but empty is used as it
    // stands.
    if (state && state->title) return *state->title;
    return model.scores().broadcastTitle();
}

// Empty when no state has been loaded or the state names no channel, so callers can append it
// without checking.
std::string channel(const YouTubeControl& youtube) {
    const auto& state = youtube.youtubeState().get();
    return state && state->channelName ? *state->channelName : "";
}

std::string eventIdentifier(const YouTubeLifecycle* youtube) {
    // Both a null lifecycle and one without a client are accepted; the dialog then shows an empty
    // event identifier instead of failing.
    if (!youtube || !youtube->youtubeClient()) return "";
    return youtube->youtubeClient()->eventID();
}

std::string goLiveTitle(const BroadcastState& b, bool sendingPaused) {
    if (sendingPaused) return "Resume sending to " + providerName(b) + "?";
    if (b.relayTestMode()) return "Send camera and audio to the isolated relay?";
    return "Send this program to " + providerName(b) + "?";
}

std::string goLiveButton(const BroadcastState& b, bool sendingPaused) {
    if (b.relayTestMode()) return "Start Relay Test";
    return sendingPaused ? "Resume sending" : "Start sending broadcast";
}

std::string goLiveMessage(const QuelvoModel& model) {
    const BroadcastState& b = model.broadcast();
    // Tested before the provider, so a relay test gets its own fixed message whatever provider is
    // set, and without the broadcast title line.
    if (b.relayTestMode()) return relayTestMessage;
    const std::string title = model.scores().broadcastTitle() + "\n";
    // Has to come before the YouTube branches below, whose texts take YouTube as the provider for
    // granted.
    if (b.isNFHS()) {
        return title +
               "Local recording starts first. NFHS may put this stream on air immediately. Open "
               "NFHS Console and verify the public viewer. Completing the event later is a manual "
               "Console step.";
    }
    const YouTubeControl& youtube = model.youtube();
    // The final text promises that the event stays off air until Start YouTube Stream is pressed.
    // It is therefore returned only when YouTube control is supported and is not the school's end
    // control; both other cases warn that the event may go public at once.
    if (!youtube.supportsYouTubeControl() || youtube.schoolYouTubeEndControl()) {
        std::string message = title +
                              "YouTube may go public immediately. Local recording starts first. "
                              "Verify the return on another device.";
        // Added only in this branch: a manually entered session that reaches the final text gets
        // no such note.
        if (b.adHocSession().get()) {
            message +=
                "\nThe manually entered key and YouTube event have not been verified by "
                "Quelvo.";
        }
        return message;
    }
    return title +
           "Local recording starts first. Video is sent to YouTube for preparation, but the event "
           "stays off air until you press Start YouTube Stream.";
}

BroadcastConfirmation stopOutput(const BroadcastState& b) {
    if (b.relayTestMode()) {
        return {"Stop sending to the test relay?",
                "Local recording continues. An enabled cloud YouTube test continues with fallback "
                "until the operator ends it.",
                "Stop Publishing", "Cancel", true};
    }
    // Resuming returns to the same event, so the text names where to complete it: NFHS Console or
    // YouTube Studio, depending on the provider.
    return {"Stop sending to " + providerName(b) + "?",
            std::string("Local recording continues. Resume sending reconnects to this same event "
                        "while it remains open. Complete the event in ") +
                (b.isNFHS() ? "NFHS Console" : "YouTube Studio") +
                " only when the broadcast is finished.",
            "Stop Publishing", "Cancel", true};
}

}  // namespace

// The youtube pointer may be null and serves only to supply the event identifier; title and
// channel are read through the model.
BroadcastConfirmation BroadcastConfirmation::of(Kind kind, const QuelvoModel& model,
                                                const YouTubeLifecycle* youtube) {
    const BroadcastState& b = model.broadcast();
    const bool sendingPaused = model.checks().sendingPaused();
    switch (kind) {
        case Kind::goLive:
            return {goLiveTitle(b, sendingPaused), goLiveMessage(model),
                    goLiveButton(b, sendingPaused), "Cancel", false};
        case Kind::startYouTube:
            return {"Start this YouTube stream?",
                    eventTitle(model) + "\n" + channel(model.youtube()) +
                        " \u00B7 Unlisted\nEvent: " + eventIdentifier(youtube) +
                        "\nAnyone with the watch link can view this broadcast.",
                    "Start YouTube Stream", "Cancel", false};
        case Kind::endYouTube:
            return {"Permanently end this YouTube event?",
                    eventTitle(model) + "\nEvent: " + eventIdentifier(youtube) +
                        "\nThis event cannot be restarted. Quelvo waits for YouTube to confirm it "
                        "ended, then stops sending. Local recording continues until you stop it.",
                    "End YouTube Stream", "Keep Streaming", true};
        case Kind::stopOutput:
            return stopOutput(b);
        case Kind::cancelBroadcast:
            // The dismissing button says "Keep Broadcast" because a plain "Cancel" would be
            // ambiguous beside an action that itself cancels.
            return {"Cancel this broadcast?",
                    "Stops local publishing and the program, and finishes saving any recording. "
                    "Saved files are never deleted. Game details, scores, source selections and "
                    "mix controls will be cleared. This does not end or delete the provider "
                    "event; if you have sent video, the setup stays available until you confirm "
                    "that event has ended.",
                    "Cancel Broadcast", "Keep Broadcast", true};
        // Leaves the switch for the return below it, which also gives the function a result for a
        // value outside the enumeration. With no default label, compilers can still warn when a
        // newly added kind is not handled here.
        case Kind::nextBroadcast:
            break;
    }
    return {"Start a new broadcast?",
            "Clear the finished game's details and checks. Saved recordings and the provider event "
            "are kept. Camera and audio selections stay ready for the next game.",
            "Reset & New Broadcast", "Cancel", false};
}

}  // namespace quelvo
