#include "model/BroadcastState.hpp"

#include <utility>

namespace quelvo {

BroadcastState::BroadcastState(bool relayTestMode) : relayTestMode_(relayTestMode) {}

bool BroadcastState::isLocalOnly() const {
    const auto& adHoc = adHocSession.get();
    if (adHoc && adHoc->isDemo()) return true;
    if (scoringRehearsalSelected_.get()) return true;
    return adHoc && !adHoc->destination();
}

bool BroadcastState::hasLoadedSession() const {
    if (relayTestMode_) return relaySession.get().has_value();
    return gameSession.get() || adHocSession.get() || scoringRehearsalSelected_.get();
}

std::optional<PublishDestination> BroadcastState::destination() const {
    if (adHocSession.get() && adHocSession.get()->destination()) {
        return adHocSession.get()->destination();
    }
    if (gameSession.get()) return gameSession.get()->destination;
    return std::nullopt;
}

std::optional<Url> BroadcastState::watchURL() const {
    if (adHocSession.get() && adHocSession.get()->watchURL()) {
        return adHocSession.get()->watchURL();
    }
    if (gameSession.get()) return gameSession.get()->watchURL;
    return std::nullopt;
}

bool BroadcastState::isNFHS() const {
    return gameSession.get() &&
           gameSession.get()->destination.provider() == BroadcastProvider::nfhs;
}

// Out of line: GCC 12 under AddressSanitizer misreads an empty optional whose store is inlined
// into the caller as used uninitialized.
void BroadcastState::setNotice(std::optional<std::string> text) {
    notice_.assign(std::move(text));
}

}  // namespace quelvo
