#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <sigc++/sigc++.h>

#include "model/BroadcastChecklistSnapshot.hpp"
#include "model/Published.hpp"

namespace quelvo {

class QuelvoModel;
class YouTubeLifecycle;

// What the operator does to the broadcast from the checklist's primary step, its other buttons,
// the header and the menus. Each is one action of the main window, whichever control names it.
enum class BroadcastAction {
    newBroadcast,
    startProgram,
    applyInputs,
    selectInputs,
    record,
    runChecks,
    confirmReadiness,
    connectYouTube,
    checkYouTubeStatus,
    disconnectYouTube,
    startYouTube,
    startSending,
    openViewer,
    finishManually,
    endYouTube,
    stopSending,
    stopProgram,
    reviewFiles,
    broadcastSettings,
    // The same sheet from the header and the application menu, which an update session leaves.
    settings,
    cancelBroadcast,
    providerConsole,
    reportProblem,
    showStorage,
    toggleScorekeeper
};

// Everything the actions' rules read, at one moment: the checklist's reading and what the
// primary step, the end button and the broadcast menu weigh besides it.
struct BroadcastSituation {
    BroadcastChecklistSnapshot checklist;
    bool offlineSample = false;
    bool hasAdHoc = false;
    bool engineFinalizing = false;
    std::optional<std::string> recordingFailure;
    bool youtubeBusy = false;
    bool checksRunning = false;
    bool applyingInputs = false;
    bool modelBusy = false;
    bool outputStarting = false;
    bool canApplyInputs = false;
    bool canStartYouTube = false;
    bool canEndYouTube = false;
    bool canResetBroadcast = false;
    bool publishBlocked = false;
    bool hasWatchURL = false;
    bool youtubeStatusChecking = false;
    bool hasYouTubeClient = false;
    bool isNFHS = false;
    bool returnConfirmed = false;
    bool embeddedScoring = false;
    bool canShowScorekeeper = false;
    // The window shows the local scorekeeper in place of the checklist.
    bool scorekeeperShown = false;
    // An update session runs and nothing else is under way: of the broadcast actions only a
    // problem report and the scorekeeper's place are taken.
    bool commandsLocked = false;
    std::optional<std::string> problemReportStatus;
    std::optional<std::string> inputChecklistHint;
    std::string youtubeLabel;
    std::string youtubeConnectionTitle = "Connect YouTube";
};

// The one table of the broadcast actions: which the primary step and the end button offer in a
// situation, whether each may run in it, for every control that names it, and carrying it out.
// It reads the model's parts as they are now and keeps nothing of its own.
class BroadcastActions {
  public:
    // Without a lifecycle there is no YouTube approval to obtain or follow; `scorekeeperShown`
    // is the main window's own.
    BroadcastActions(QuelvoModel& model, YouTubeLifecycle* lifecycle,
                     const Published<bool>& scorekeeperShown);

    // Every action, in the table's order.
    static std::span<const BroadcastAction> all();
    // The window's name of the action: "start-sending" is `win.start-sending`.
    static const char* nameOf(BroadcastAction action);
    // The primary step, with the checklist's step resolved to what carries it out.
    static BroadcastAction nextOf(const BroadcastSituation& s);
    // The end button's: the YouTube ending where the lifecycle is verified, else the manual one.
    static BroadcastAction endOf(const BroadcastSituation& s);
    static bool enabledOf(BroadcastAction action, const BroadcastSituation& s);
    // While the checklist is busy its primary step offers nothing.
    static bool primaryEnabled(const BroadcastSituation& s);

    BroadcastSituation situation() const;
    bool enabled(BroadcastAction action) const { return enabledOf(action, situation()); }
    // Carries out `action` when it may run now; what is the main window's to do (a
    // confirmation, a sheet, the sources) is asked of it. Answers whether it ran.
    bool perform(BroadcastAction action);
    // Calls `changed` after every change of a value the rules read.
    std::vector<sigc::connection> watch(const std::function<void()>& changed) const;

  private:
    QuelvoModel& model_;
    YouTubeLifecycle* lifecycle_;
    const Published<bool>& scorekeeperShown_;
};

}  // namespace quelvo
