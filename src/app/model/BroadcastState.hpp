#pragma once

#include <filesystem>
#include <optional>
#include <stop_token>
#include <string>
#include <utility>
#include <vector>

#include "base/Url.hpp"
#include "base/Uuid.hpp"
#include "engine/EngineStatus.hpp"
#include "games/AdHocBroadcast.hpp"
#include "games/GameSession.hpp"
#include "games/LiveGame.hpp"
#include "games/PublishDestination.hpp"
#include "model/OperatorMessage.hpp"
#include "model/OperatorMessageRetention.hpp"
#include "model/Published.hpp"
#include "relay/RelayResolvedSession.hpp"
#include "outputs/PublisherStatus.hpp"
#include "platform/Clock.hpp"
#include "youtube/YouTubeControlState.hpp"

namespace quelvo {

// What the application menu's Broadcast submenu asks the main window to carry out.
enum class BroadcastMenuRequest { reviewFiles, stopSending, resumeSending, cancel, endYouTube };

// The model's broadcast state: the engine and publisher snapshots, the flags of the steps done
// so far, the operator notice, the last checks' result and the loaded broadcast, with what
// follows from them. Lives on the main executor.
class BroadcastState {
  public:
    static constexpr const char* checksPending = "Run checks after connecting your inputs.";
    static constexpr const char* relayChecksPending =
        "Load the isolated test, apply inputs, then run checks.";

    // In relay test mode the loaded broadcast is the relay test session alone.
    explicit BroadcastState(bool relayTestMode);

    Published<EngineStatus> status;
    Published<PublisherStatus> publisherStatus;
    Published<std::optional<WallTime>> onAirStartedAt;

    Published<bool> busy;
    Published<bool> applyingInputs;
    Published<bool> outputStarting;
    Published<bool> checksRunning;
    Published<bool> youtubeBusy;
    Published<bool> updateSessionActive;
    Published<bool> gameLoading;
    Published<bool> checksPassed;
    Published<bool> preflightConfirmed;
    Published<bool> broadcastWasStarted;
    Published<bool> archiveWasStarted;
    Published<bool> returnConfirmed;
    Published<bool> youtubeEndConfirmed;
    Published<bool> showBroadcastSettings;
    Published<bool> showAbout;
    // Presents the "Recording storage" sheet.
    Published<bool> showStorage;
    Published<bool> showFirstRun;
    // The embedded scorekeeper shows in place of the broadcast checklist.
    Published<bool> showScorekeeper;
    // At most one pending request; the main window takes it and sets it back to none.
    Published<std::optional<BroadcastMenuRequest>> broadcastMenuRequest;

    Published<std::optional<GameSession>> gameSession;
    Published<std::optional<AdHocBroadcast>> adHocSession;
    Published<std::optional<RelayResolvedSession>> relaySession;
    Published<std::optional<int>> relaySecondsRemaining;
    Published<std::string> gameCode;
    Published<bool> scoringRehearsalSelected;
    // The game of the last score read.
    Published<std::optional<LiveGame>> latestGame;
    Published<std::string> scoreStatus{"No game loaded"};
    Published<std::string> brandingStatus;

    Published<std::optional<YouTubeControlState>> youtubeState;
    Published<bool> youtubeStatusChecking;
    Published<std::optional<WallTime>> youtubeCheckedAt;
    // The same read on the main executor's monotonic clock, which ages it.
    std::optional<Nanoseconds> youtubeCheckedUptime;
    Published<std::optional<WallTime>> youtubeLiveAt;
    Published<bool> showYouTubeLaptopApproval;
    Published<bool> manualYouTubeEndingAccepted;
    Published<bool> showManualBroadcastEnd;

    // The status bar's memory of messages; the two lists are observed, the timing is not.
    Published<std::vector<OperatorMessage>> heldOperatorMessages;
    Published<std::vector<OperatorMessage>> dismissedOperatorMessages;
    std::vector<std::pair<OperatorMessage, double>> operatorMessageLastSeen;
    std::vector<OperatorMessage> operatorMessagePreviouslyActive;

    // Replay files being imported into clip slots.
    Published<std::vector<std::filesystem::path>> clipImports;
    // A broadcast health history is being kept, and is being written to its files.
    Published<bool> healthHistoryActive;
    Published<bool> healthHistorySaving;

    // Names the loaded broadcast; renewed whenever it is replaced or cleared, so that work
    // started for the old one drops its results.
    Uuid sessionRevision = Uuid::random();
    // Whether work started at `revision` may still write: it was not stopped and the broadcast
    // it started for is still the loaded one.
    bool isCurrent(const Uuid& revision, const std::stop_token& stop) const {
        return !stop.stop_requested() && sessionRevision == revision;
    }

    const Published<std::optional<std::string>>& notice() const { return notice_; }
    // A notice the operator dismissed earlier shows again when it is set again.
    void setNotice(std::optional<std::string> text);
    const Published<std::string>& checkResult() const { return checkResult_; }
    // Takes the feedback's severity from `checksPassed` as it stands now.
    void setCheckResult(std::string text);
    void clearCheckFeedback() { checkFeedback_.assign(std::nullopt); }
    void setCheckFeedback(OperatorMessage message) { checkFeedback_.assign(std::move(message)); }
    const Published<std::optional<OperatorMessage>>& checkFeedback() const {
        return checkFeedback_;
    }

    bool relayTestMode() const { return relayTestMode_; }
    bool isLocalOnly() const;
    bool hasLoadedSession() const;
    bool assignmentLocked() const;
    std::optional<PublishDestination> destination() const;
    std::optional<Url> watchURL() const;
    bool sendingPaused() const;
    std::string broadcastTitle() const;
    bool canResetBroadcast() const;
    bool youtubeEventComplete() const;
    // The loaded broadcast publishes to NFHS.
    bool isNFHS() const;
    // Some operation of the broadcast runs, or the engine finishes a recording.
    bool checklistBusy() const;
    // The event is ended, or the local test was recorded, and nothing runs, records, finishes
    // a recording or sends any more.
    bool checklistFinished() const;

    OperatorMessageRetention operatorMessageRetention() const;
    // Assigns the observed lists only where they changed, so an idle reconciliation notifies
    // nobody.
    void keepOperatorMessageRetention(OperatorMessageRetention retention);
    // Forgets all held and dismissed messages and their timing.
    void clearOperatorMessageRetention();
    // Forgets every held, dismissed and timed message with this text.
    void withdrawOperatorMessages(const std::string& text);

    // Forgets the previous broadcast's YouTube control: its state, notices and sheets.
    void resetYouTubeControl();
    // Emitted at the end of every reset, for the control's own part of it.
    sigc::signal<void()> youtubeControlReset;

  private:
    void showDismissedAgain(const std::string& text);

    bool relayTestMode_;
    Published<std::optional<std::string>> notice_;
    Published<std::string> checkResult_{checksPending};
    Published<std::optional<OperatorMessage>> checkFeedback_;
};

}  // namespace quelvo
