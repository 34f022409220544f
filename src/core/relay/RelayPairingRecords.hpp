#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "base/JsonReader.hpp"
#include "base/Secret.hpp"
#include "base/Uuid.hpp"
#include "platform/Clock.hpp"
#include "relay/QuelvoDeviceApproval.hpp"

namespace quelvo {

// The pairing service's answer to a pair step: the code the operator reads out, the ticket that
// claims the approval, and their expiry. Unchecked here; the models judge the values.
struct RelayPairingRequest {
    std::string code;
    Secret ticket;
    // Milliseconds since 1970.
    double expiresAt = 0;
    std::int64_t pollIntervalSeconds = 0;
};

// Whether a pair step's answer can be shown and claimed: a code of 12 characters of
// "0123456789ABCDEF", a ticket of the pairing-ticket form, and an expiry later than `now` and at
// most 660 s after it.
bool isUsablePairingRequest(const RelayPairingRequest& request, WallTime now);

// The answer of a version 1 claim or status step.
struct RelayPairingReply {
    std::string status;
    std::optional<Secret> token;
    std::optional<Uuid> deviceId;
    // Milliseconds since 1970.
    double expiresAt = 0;
    std::optional<std::string> scopeId;
    std::optional<std::string> scopeLabel;
};

// The answer of a version 2 claim or status step.
struct QuelvoDeviceReply {
    std::string status;
    std::optional<Secret> token;
    std::optional<Uuid> deviceId;
    std::optional<std::string> scopeId;
    std::optional<std::string> scopeLabel;
    // Milliseconds since 1970.
    std::optional<double> expiresAt;
    std::optional<bool> durable;
    std::optional<std::vector<QuelvoDeviceCapability>> capabilities;
};

// "RelayPairingRequest(code: <code>, ticket: [redacted])".
std::ostream& operator<<(std::ostream& out, const RelayPairingRequest& request);
// "RelayPairingReply(status: <status>, token: [redacted])".
std::ostream& operator<<(std::ostream& out, const RelayPairingReply& reply);
// "QuelvoDeviceReply(token: [redacted])", with or without a token.
std::ostream& operator<<(std::ostream& out, const QuelvoDeviceReply& reply);

template <>
struct JsonDecode<RelayPairingRequest> {
    static RelayPairingRequest decode(const JsonNode& node);
};

template <>
struct JsonDecode<RelayPairingReply> {
    static RelayPairingReply decode(const JsonNode& node);
};

template <>
struct JsonDecode<QuelvoDeviceReply> {
    static QuelvoDeviceReply decode(const JsonNode& node);
};

}  // namespace quelvo
