#pragma once

#include <chrono>
#include <functional>
#include <string>

#include "base/Uuid.hpp"
#include "platform/Clock.hpp"
#include "relay/RelayContributionError.hpp"
#include "relay/RelayDeviceVaultError.hpp"
#include "relay/RelaySettings.hpp"

namespace quelvo::testing {

inline const Uuid relayDeviceID = *Uuid::parse("a1b2c3d4-e5f6-4a7b-8c9d-0e1f2a3b4c5d");
// 43 characters of the token alphabet.
inline const std::string relayTokenBody = "AbCdEfGhIjKlMnOpQrStUvWxYz0123456789_-abcde";
inline const std::string relayDeviceToken = std::string(relay::deviceTokenPrefix) + relayTokenBody;

// A whole second, so that stored times come back exactly.
inline const WallTime relayNow = WallTime(std::chrono::seconds(1'798'000'000));

inline bool failsAsInvalidCredential(const std::function<void()>& call) {
    try {
        call();
        return false;
    } catch (const RelayDeviceVaultError& error) {
        return error.kind() == RelayDeviceVaultError::Kind::invalidCredential;
    }
}

// The contribution error `call` failed with; none when it succeeded or failed otherwise.
inline std::optional<RelayContributionError> contributionErrorOf(
    const std::function<void()>& call) {
    try {
        call();
    } catch (const RelayContributionFailure& failure) {
        return failure.code();
    } catch (...) {
    }
    return std::nullopt;
}

}  // namespace quelvo::testing
