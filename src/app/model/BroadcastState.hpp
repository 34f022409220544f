#pragma once

#include <optional>
#include <stop_token>
#include <string>
#include <utility>
#include <vector>

#include "base/Url.hpp"
#include "base/Uuid.hpp"
#include "games/AdHocBroadcast.hpp"
#include "games/GameSession.hpp"
#include "games/LiveGame.hpp"
#include "games/PublishDestination.hpp"
#include "model/Published.hpp"
#include "platform/Clock.hpp"
#include "relay/RelayResolvedSession.hpp"

namespace quelvo {

// The model's broadcast state: the loaded broadcast and its revision and the game code, with
// what follows from them alone. Lives on the main executor.
class BroadcastState {
  public:
    // In relay test mode the loaded broadcast is the relay test session alone.
    explicit BroadcastState(bool relayTestMode);

    // The updater checks, downloads or installs: nothing may start meanwhile.
    const Published<bool>& updateSessionActive() const { return updateSessionActive_; }
    void setUpdateSessionActive(bool active) { updateSessionActive_.assign(active); }

    // The loaded broadcast: a game loaded by its code, an ad-hoc one, or the relay test's.
    const Published<std::optional<GameSession>>& gameSession() const { return gameSession_; }
    const Published<std::optional<AdHocBroadcast>>& adHocSession() const { return adHocSession_; }
    const Published<std::optional<RelayResolvedSession>>& relaySession() const {
        return relaySession_;
    }
    // `knownBy` replaces the game code when the broadcast was found another way than by the code
    // typed: a private game the operator chose, or the sample.
    void loadGame(GameSession session, std::optional<std::string> knownBy = std::nullopt);
    void loadAdHoc(AdHocBroadcast session, std::optional<std::string> knownBy = std::nullopt);
    void loadRelayTest(RelayResolvedSession session) { relaySession_.assign(std::move(session)); }
    void forgetGame();
    void forgetRelayTest();
    // A reset drops the game and the ad-hoc broadcast together, and the code at a later step.
    void forgetLoadedBroadcast();
    void forgetGameCode() { gameCode_.assign(""); }

    // The game code the operator types, and submits without the blanks around it.
    const Published<std::string>& gameCode() const { return gameCode_; }
    void setGameCode(std::string code) { gameCode_.assign(std::move(code)); }
    void submitGameCode();
    // A scoring rehearsal is the loaded broadcast.
    const Published<bool>& scoringRehearsalSelected() const { return scoringRehearsalSelected_; }
    void selectScoringRehearsal() { scoringRehearsalSelected_.assign(true); }
    void leaveScoringRehearsal() { scoringRehearsalSelected_.assign(false); }

    // Names the loaded broadcast; renewed whenever it is replaced or cleared, so that work
    // started for the old one drops its results.
    const Uuid& sessionRevision() const { return sessionRevision_; }
    void renewSessionRevision() { sessionRevision_ = Uuid::random(); }
    // Whether work started at `revision` may still write: it was not stopped and the broadcast
    // it started for is still the loaded one.
    bool isCurrent(const Uuid& revision, const std::stop_token& stop) const {
        return !stop.stop_requested() && sessionRevision_ == revision;
    }

    bool relayTestMode() const { return relayTestMode_; }
    bool isLocalOnly() const;
    bool hasLoadedSession() const;
    std::optional<PublishDestination> destination() const;
    std::optional<Url> watchURL() const;
    // The loaded broadcast publishes to NFHS.
    bool isNFHS() const;

  private:
    Published<std::optional<GameSession>, BroadcastState> gameSession_;
    Published<std::optional<AdHocBroadcast>, BroadcastState> adHocSession_;
    Published<std::optional<RelayResolvedSession>, BroadcastState> relaySession_;
    Uuid sessionRevision_ = Uuid::random();
    Published<bool, BroadcastState> updateSessionActive_;
    Published<std::string, BroadcastState> gameCode_;
    Published<bool, BroadcastState> scoringRehearsalSelected_;
    bool relayTestMode_;
};

}  // namespace quelvo
