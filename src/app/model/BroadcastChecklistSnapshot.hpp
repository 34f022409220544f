/*
 * Holds the readings as plain values, so rules that work on a copy see one consistent moment. The
 * defaults describe an idle app with nothing loaded, and the helpers at the end derive their
 * answers from the fields alone.
 */
#pragma once

#include <optional>
#include <string>

#include "model/NextAction.hpp"
#include "youtube/YouTubeControlState.hpp"

namespace quelvo {

// Everything the broadcast checklist's rules read, taken at one moment.
struct BroadcastChecklistSnapshot {
    bool loaded = false;
    bool localOnly = false;
    bool finished = false;
    bool busy = false;
    bool sendingPaused = false;
    bool relayMode = false;
    std::string publisherState = "idle";
    bool engineRunning = false;
    bool engineRecording = false;
    bool youtubeEndConfirmed = false;
    bool broadcastWasStarted = false;
    bool archiveWasStarted = false;
    bool checksPassed = false;
    bool preflightConfirmed = false;
    bool scoringRehearsalSelected = false;
    // Empty counts as neither approved nor live in the helpers below.
    std::optional<YouTubeControlState> youtubeState;
    bool verifiedLifecycle = false;
    bool needsSchoolEndingChoice = false;
    bool supportsYouTubeControl = false;
    bool schoolYouTubeEndControl = false;
    bool youtubeFresh = false;
    // The program runs on other inputs than the chosen ones.
    bool unappliedInputs = false;
    NextAction nextAction = NextAction::newBroadcast;

    bool idle() const { return publisherState == "idle"; }
    bool youtubeApproved() const { return youtubeState && youtubeState->approved; }
    // Approval is tested first because it also proves that youtubeState holds a value, which the
    // next test reads through. A live state that is no longer fresh gives false.
    bool youtubeLiveAndFresh() const {
        return youtubeApproved() && youtubeState->is("live") && youtubeFresh;
    }
};

}  // namespace quelvo
