#pragma once

#include <optional>
#include <string>

#include "model/NextAction.hpp"
#include "model/OutputState.hpp"
#include "model/PreflightChecks.hpp"
#include "model/ProgramState.hpp"
#include "youtube/YouTubeControlState.hpp"

namespace quelvo {

class YouTubeControl;

// What the broadcast checklist shows of the loaded broadcast's state, as first-match rules over
// one reading of the model.
struct BroadcastChecklist {
    // Everything the rules read, taken at one moment.
    struct Snapshot {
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
        bool youtubeLiveAndFresh() const {
            return youtubeApproved() && youtubeState->is("live") && youtubeFresh;
        }
    };

    // The broadcast and YouTube parts of the reading; the inputs and the next action are the
    // model's to add.
    static Snapshot of(const YouTubeControl& youtube, const PreflightChecks& checks,
                       const ProgramState& program, const OutputState& output);

    // 0 load, 1 connect and check, 2 live, 3 save and finish.
    static int phase(const Snapshot& s);
    static bool viewerAvailable(const Snapshot& s);
    // The header's upper-case state word: "ENDED", "TEST SAVED", …, "READY" or "SETUP".
    static std::string status(const Snapshot& s);
    static NextAction action(const Snapshot& s);
};

}  // namespace quelvo
