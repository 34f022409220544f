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
#include "outputs/PublisherStatus.hpp"
#include "platform/Clock.hpp"
#include "relay/RelayResolvedSession.hpp"
#include "youtube/YouTubeControlState.hpp"

namespace quelvo {

// The model's broadcast state: the engine and publisher snapshots, the flags of the steps done
// so far, the operator notice, the last checks' result and the loaded broadcast, with what
// follows from them. Lives on the main executor.
class BroadcastState {
  public:
    // In relay test mode the loaded broadcast is the relay test session alone.
    explicit BroadcastState(bool relayTestMode);

    Published<EngineStatus, Unowned> status;
    Published<PublisherStatus, Unowned> publisherStatus;
    Published<std::optional<WallTime>, Unowned> onAirStartedAt;

    Published<bool, Unowned> busy;
    Published<bool, Unowned> applyingInputs;
    Published<bool, Unowned> outputStarting;
    Published<bool, Unowned> youtubeBusy;
    // The updater checks, downloads or installs: nothing may start meanwhile.
    const Published<bool>& updateSessionActive() const { return updateSessionActive_; }
    void setUpdateSessionActive(bool active) { updateSessionActive_.assign(active); }
    Published<bool, Unowned> gameLoading;
    Published<bool, Unowned> broadcastWasStarted;
    Published<bool, Unowned> archiveWasStarted;
    Published<bool, Unowned> returnConfirmed;
    Published<bool, Unowned> youtubeEndConfirmed;

    Published<std::optional<GameSession>, Unowned> gameSession;
    Published<std::optional<AdHocBroadcast>, Unowned> adHocSession;
    Published<std::optional<RelayResolvedSession>, Unowned> relaySession;
    Published<std::optional<int>, Unowned> relaySecondsRemaining;
    // The game code typed or taken for the broadcast to load.
    const Published<std::string>& gameCode() const { return gameCode_; }
    void setGameCode(std::string code) { gameCode_.assign(std::move(code)); }
    Published<bool, Unowned> scoringRehearsalSelected;
    // The game of the last score read.
    Published<std::optional<LiveGame>, Unowned> latestGame;
    Published<std::string, Unowned> scoreStatus{"No game loaded"};
    Published<std::string, Unowned> brandingStatus;

    Published<std::optional<YouTubeControlState>, Unowned> youtubeState;
    Published<bool, Unowned> youtubeStatusChecking;
    Published<std::optional<WallTime>, Unowned> youtubeCheckedAt;
    // The same read on the main executor's monotonic clock, which ages it.
    std::optional<Nanoseconds> youtubeCheckedUptime;
    Published<std::optional<WallTime>, Unowned> youtubeLiveAt;
    Published<bool, Unowned> manualYouTubeEndingAccepted;

    // The status bar's memory of messages; the two lists are observed, the timing is not.
    Published<std::vector<OperatorMessage>, Unowned> heldOperatorMessages;
    Published<std::vector<OperatorMessage>, Unowned> dismissedOperatorMessages;
    std::vector<std::pair<OperatorMessage, double>> operatorMessageLastSeen;
    std::vector<OperatorMessage> operatorMessagePreviouslyActive;

    // Replay files being imported into clip slots.
    Published<std::vector<std::filesystem::path>, Unowned> clipImports;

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
    // A message the operator dismissed shows again, now that it is said again.
    void showDismissedAgain(const std::string& text);

    bool relayTestMode() const { return relayTestMode_; }
    bool isLocalOnly() const;
    bool hasLoadedSession() const;
    std::optional<PublishDestination> destination() const;
    std::optional<Url> watchURL() const;
    bool sendingPaused() const;
    std::string broadcastTitle() const;
    bool youtubeEventComplete() const;
    // The loaded broadcast publishes to NFHS.
    bool isNFHS() const;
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
    Published<bool, BroadcastState> updateSessionActive_;
    Published<std::string, BroadcastState> gameCode_;
    bool relayTestMode_;
    Published<std::optional<std::string>, BroadcastState> notice_;
};

}  // namespace quelvo
