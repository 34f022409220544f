#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace quelvo {

class QuelvoModel;
class YouTubeLifecycle;

enum class BroadcastMenuCommand {
    reportProblem,
    settings,
    reviewFiles,
    watchPage,
    providerConsole,
    connectYouTube,
    refreshYouTube,
    disconnectYouTube,
    endYouTube,
    finishManually,
    record,
    runChecks,
    resumeSending,
    stopSending,
    stopProgram,
    startProgram,
    cancelBroadcast
};

struct BroadcastMenuItem {
    enum class Kind { command, line, divider };

    Kind kind = Kind::command;
    std::optional<BroadcastMenuCommand> command;
    std::string title;
    bool enabled = true;
    bool destructive = false;

    bool operator==(const BroadcastMenuItem&) const = default;
};

// The list of broadcast commands, shown both as the application menu's "Broadcast" submenu and
// as the pinned checklist's ellipsis menu: first-match rules over one reading of the model.
struct BroadcastMenuContents {
    struct Snapshot {
        std::optional<std::string> problemReportStatus;
        // An update session runs and nothing else is under way.
        bool commandsLocked = false;
        bool hasWatchURL = false;
        bool hasAdHoc = false;
        bool offlineSample = false;
        bool localOnly = false;
        bool isNFHS = false;
        bool supportsYouTubeControl = false;
        std::string youtubeConnectionTitle = "Connect YouTube";
        bool youtubeBusy = false;
        bool youtubeApproved = false;
        bool hasYouTubeClient = false;
        bool youtubeStatusChecking = false;
        bool publisherIdle = true;
        bool broadcastWasStarted = false;
        bool youtubeEndConfirmed = false;
        bool verifiedLifecycle = false;
        bool canEndYouTube = false;
        bool checklistBusy = false;
        bool engineRunning = false;
        bool engineRecording = false;
        bool engineFinalizing = false;
        bool busy = false;
        bool loaded = false;
        bool sendingPaused = false;
        bool publishBlocked = false;
        bool outputStarting = false;
    };

    // The four commands that need the presenter's confirmation or sheet.
    struct Actions {
        std::function<void()> reviewFiles;
        std::function<void()> stopSending;
        std::function<void()> cancelBroadcast;
        std::function<void()> endYouTube;
    };

    // Without a lifecycle there is no YouTube approval to obtain or follow.
    static Snapshot of(const QuelvoModel& model, const YouTubeLifecycle* lifecycle);
    static std::vector<BroadcastMenuItem> items(const Snapshot& s);
    // Carries out `command` when the list offers it enabled now; answers whether it did.
    static bool perform(BroadcastMenuCommand command, QuelvoModel& model,
                        YouTubeLifecycle* lifecycle, const Actions& actions);
};

}  // namespace quelvo
