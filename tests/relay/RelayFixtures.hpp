#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "base/JsonError.hpp"
#include "base/Uuid.hpp"
#include "platform/Clock.hpp"
#include "platform/Outcome.hpp"
#include "platform/Task.hpp"
#include "relay/RelayContributionError.hpp"
#include "relay/RelayDeviceVaultError.hpp"
#include "relay/RelayPairingError.hpp"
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

// A pairing ticket of the service's form: the prefix and 43 characters of the token alphabet.
inline const std::string relayPairingTicket =
    std::string(relay::pairingTicketPrefix) + std::string(43, 't');

// What an operation ended with: "ok", "never ended", the case of a contribution or pairing
// error, "cancelled", "decodingFailed", or "other: " and the text of anything else.
template <class T>
std::string outcomeName(const std::optional<Outcome<T>>& outcome) {
    if (!outcome) return "never ended";
    if (outcome->ok()) return "ok";
    try {
        std::rethrow_exception(outcome->error());
    } catch (const RelayContributionFailure& failure) {
        switch (failure.code()) {
            case RelayContributionError::unavailable:
                return "unavailable";
            case RelayContributionError::invalidResponse:
                return "invalidResponse";
            case RelayContributionError::approvalRequired:
                return "approvalRequired";
        }
    } catch (const RelayPairingFailure& failure) {
        switch (failure.code()) {
            case RelayPairingError::unavailable:
                return "unavailable";
            case RelayPairingError::invalidResponse:
                return "invalidResponse";
            case RelayPairingError::unauthorized:
                return "unauthorized";
        }
    } catch (const TaskCancelled&) {
        return "cancelled";
    } catch (const JsonError&) {
        return "decodingFailed";
    } catch (const std::exception& other) {
        return std::string("other: ") + other.what();
    }
    return "unknown";
}

}  // namespace quelvo::testing
