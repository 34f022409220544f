#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "base/InternetDate.hpp"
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

// The relay session of the contribution tests, its program input and a grant for it.
inline const Uuid relaySession = *Uuid::parse("0b6c7d8e-9f10-4a2b-8c3d-4e5f60718293");
inline const std::string relayApplication = "quelvo/live-1/" + relaySession.lowerText() + "/inputs";

// The relay's session document for code "40619".
inline nlohmann::json relaySessionDocument() {
    return {{"schemaVersion", 1},
            {"sessionId", relaySession.lowerText()},
            {"title", "Kestrels rehearsal"},
            {"code", "40619"},
            {"mode", "cloud-relay"},
            {"score", nullptr},
            {"watchUrl", nullptr},
            {"inputs", nlohmann::json::array({{{"id", "input-7"}, {"role", "program"}}})},
            {"routing", "isolated-rehearsal"}};
}

// A grant for the session's "input-7" at `ingest`, expiring `validFor` milliseconds after
// relayNow.
inline nlohmann::json relayGrant(const std::string& token, const std::string& ingest,
                                 double validFor = 120'000) {
    return {{"token", token},
            {"expiresAt", millisecondsSince1970(relayNow) + validFor},
            {"sessionId", relaySession.lowerText()},
            {"inputId", "input-7"},
            {"role", "program"},
            {"path", relayApplication + "/input-7"},
            {"contributionOrigin", ingest},
            {"generation", 1}};
}

// A pairing ticket of the service's form: the prefix and 43 characters of the token alphabet.
inline const std::string relayPairingTicket =
    std::string(relay::pairingTicketPrefix) + std::string(43, 't');

// The device pairing service's answers for `scope`, labelled "North High": a code to show, a
// claim approved for scorekeeping, and the status of that approval.
inline nlohmann::json devicePairReply() {
    return {{"code", "0123456789AB"},
            {"ticket", relayPairingTicket},
            {"expiresAt", millisecondsSince1970(relayNow) + 600'000},
            {"pollIntervalSeconds", 5}};
}

inline nlohmann::json deviceApprovedReply(const std::string& scope) {
    return {{"status", "approved"},
            {"token", relayDeviceToken},
            {"deviceId", relayDeviceID.upperText()},
            {"scopeId", scope},
            {"scopeLabel", "North High"},
            {"durable", true},
            {"capabilities", {"scorekeeping"}}};
}

inline nlohmann::json deviceActiveReply(const std::string& scope) {
    nlohmann::json reply = deviceApprovedReply(scope);
    reply["status"] = "active";
    reply.erase("token");
    return reply;
}

// An approval of `scope` for a day, as the Device Approval window sees it.
inline nlohmann::json approvedReply(const std::string& scope = "kestrels") {
    return {{"status", "approved"},
            {"token", relayDeviceToken},
            {"deviceId", relayDeviceID.lowerText()},
            {"expiresAt", millisecondsSince1970(relayNow) + 86'400'000},
            {"scopeId", scope},
            {"scopeLabel", "Kestrels Athletics"}};
}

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
