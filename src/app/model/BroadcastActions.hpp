#pragma once

#include <optional>
#include <span>
#include <string>

#include "model/BroadcastChecklistSnapshot.hpp"

namespace quelvo {

// What the operator does to the broadcast from the checklist's primary step, its other buttons
// and the broadcast menus. Each is one action of the main window, whichever control names it.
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
    cancelBroadcast,
    providerConsole,
    reportProblem,
    showStorage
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
    // An update session runs and nothing else is under way: only a problem report is taken.
    bool commandsLocked = false;
    std::optional<std::string> problemReportStatus;
    std::optional<std::string> inputChecklistHint;
    std::string youtubeLabel;
    std::string youtubeConnectionTitle = "Connect YouTube";
};

// The one table of the broadcast actions: which the primary step and the end button offer in a
// situation, and whether each may run in it, for every control that names it.
struct BroadcastActions {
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
};

}  // namespace quelvo
