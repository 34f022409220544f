/*
 * Returns the model to a state with no broadcast by asking each part to forget its own share; the
 * class itself holds only references. The gate in allowed() comes first, and a refusal posts a
 * notice and changes nothing. Past the gate, the steps run to the end in a fixed order without
 * another test.
 */
#include "model/BroadcastReset.hpp"

#include "engine/EngineControl.hpp"
#include "model/BannerState.hpp"
#include "model/BroadcastState.hpp"
#include "model/ClipSlots.hpp"
#include "model/ContentControls.hpp"
#include "model/GameClockSources.hpp"
#include "model/GameLoading.hpp"
#include "model/InputSettings.hpp"
#include "model/LiveScoreLoop.hpp"
#include "model/LocalScoring.hpp"
#include "model/OperatorMessages.hpp"
#include "model/OutputControl.hpp"
#include "model/PreflightChecks.hpp"
#include "model/ProgramControl.hpp"
#include "model/RelayTest.hpp"
#include "model/ScoreboardFreezeMarks.hpp"
#include "model/ScoringRehearsalLoop.hpp"
#include "model/WebPregameSource.hpp"
#include "model/WindowRequests.hpp"
#include "model/YouTubeControl.hpp"

namespace quelvo {

// Three separate conditions, since a program that is not running may still be busy or have its
// assignment locked.
bool BroadcastReset::allowed() const {
    const ProgramControl& program = deps_.program;
    return !program.status()->running && !deps_.checks.assignmentLocked() && !program.busy().get();
}

void BroadcastReset::clear() {
    if (!allowed()) {
        deps_.notices.post(
            NoticeSource::reset,
            "Stop output, finalize the archive, and stop the program before clearing the "
            "session.");
        // Leaves before the first step, so a refused reset keeps the broadcast whole instead of
        // half cleared.
        return;
    }
    deps_.clocks.setControllerClockPath("");
    deps_.freezeMarks.clear();
    deps_.localScoring.stopScoringLocally();
    deps_.window.close(Sheet::scorekeeper);
    deps_.output.renewStartToken();

    deps_.rehearsal.clear();
    deps_.content.cancelWaitingRequest();
    deps_.pregame.stop();
    // The engine is given an empty pregame only after its source has been stopped.
    deps_.engine.setPregame(false, nullptr, std::nullopt);

    deps_.clips.reset();

    deps_.content.forgetHighlights();

    // Loading and the rehearsal are told to cancel before the loaded broadcast is dropped below.
    deps_.loading.cancel();
    deps_.rehearsal.cancel();
    deps_.banner.resetBanner();

    // Covers the game and the ad-hoc broadcast only; the relay session and the game code need
    // their own calls further down.
    deps_.broadcast.forgetLoadedBroadcast();
    deps_.scores.forgetGame();

    deps_.youtube.resetYouTubeControl();

    deps_.broadcast.forgetRelayTest();
    deps_.relay.forget();

    deps_.broadcast.forgetGameCode();
    deps_.checks.withdraw();

    deps_.content.clearScoreboard();
    deps_.content.loadScoreboardColors(ScoreboardColors());

    deps_.output.forgetBroadcast();
    deps_.youtube.forgetEnd();
    deps_.program.forgetArchive();
    deps_.inputs.setPiPVisible(false);

    deps_.checks.reset(PreflightChecks::checksPending);

    deps_.scores.setScoreStatus("No game loaded");
    deps_.loading.clearBrandingStatus();
    // Near the end, so that broadcast notices a step above may have posted are cleared too.
    deps_.notices.clearBroadcastNotices();

    deps_.messages.clearOperatorMessageRetention();

    deps_.engine.setRecordingGame(std::nullopt);
}

}  // namespace quelvo
