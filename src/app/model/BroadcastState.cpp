/*
 * Keeps the game, ad-hoc and relay sessions in separate optionals beside a rehearsal flag, and
 * works out the answers on demand. Loading one kind does not clear the others, so the order of
 * tests in each query decides which one counts. Loading and forgetting also leave the session
 * revision alone; renewing it is a separate call.
 */
#include "model/BroadcastState.hpp"

#include <utility>

#include "base/Text.hpp"
#include "relay/RelayOperatorConfiguration.hpp"

namespace quelvo {

BroadcastState::BroadcastState(bool relayTestMode) : relayTestMode_(relayTestMode) {
    // The new-broadcast flow then offers the built-in relay test.
    if (relayTestMode) gameCode_.assign(RelayOperatorConfiguration::builtInCode);
}

void BroadcastState::loadGame(GameSession session, std::optional<std::string> knownBy) {
    gameSession_.assign(std::move(session));
    // Without knownBy, the code already typed stays.
    if (knownBy) gameCode_.assign(std::move(*knownBy));
}

void BroadcastState::loadAdHoc(AdHocBroadcast session, std::optional<std::string> knownBy) {
    adHocSession_.assign(std::move(session));
    if (knownBy) gameCode_.assign(std::move(*knownBy));
}

void BroadcastState::forgetGame() {
    gameSession_.assign(std::nullopt);
}

void BroadcastState::forgetRelayTest() {
    relaySession_.assign(std::nullopt);
}

void BroadcastState::forgetLoadedBroadcast() {
    forgetGame();
    adHocSession_.assign(std::nullopt);
}

void BroadcastState::submitGameCode() {
    gameCode_.assign(text::trimmed(gameCode_.get()));
}

bool BroadcastState::isLocalOnly() const {
    const auto& adHoc = adHocSession_.get();
    if (adHoc && adHoc->isDemo()) return true;
    if (scoringRehearsalSelected_.get()) return true;
    // An ad-hoc broadcast without a destination has nowhere to send. With nothing loaded the
    // result is false, not local.
    return adHoc && !adHoc->destination();
}

bool BroadcastState::hasLoadedSession() const {
    // In relay test mode a loaded game, ad-hoc broadcast or rehearsal does not count.
    if (relayTestMode_) return relaySession_.get().has_value();
    return gameSession_.get() || adHocSession_.get() || scoringRehearsalSelected_.get();
}

std::optional<PublishDestination> BroadcastState::destination() const {
    // The ad-hoc destination wins over the game's, but an ad-hoc broadcast without one falls
    // through to the game instead of ending the search.
    if (adHocSession_.get() && adHocSession_.get()->destination()) {
        return adHocSession_.get()->destination();
    }
    if (gameSession_.get()) return gameSession_.get()->destination;
    return std::nullopt;
}

std::optional<Url> BroadcastState::watchURL() const {
    // The same preference as in destination(), tested on the watch URL itself.
    if (adHocSession_.get() && adHocSession_.get()->watchURL()) {
        return adHocSession_.get()->watchURL();
    }
    if (gameSession_.get()) return gameSession_.get()->watchURL;
    return std::nullopt;
}

bool BroadcastState::isNFHS() const {
    // Only a loaded game can be NFHS; an ad-hoc broadcast gives false. The session is tested first
    // because the provider is read through it.
    return gameSession_.get() &&
           gameSession_.get()->destination.provider() == BroadcastProvider::nfhs;
}

}  // namespace quelvo
