#include "relay/RelayPairingRecords.hpp"

#include <algorithm>
#include <ostream>

#include "base/OrganizationSecret.hpp"
#include "relay/RelayExpiry.hpp"
#include "relay/RelaySettings.hpp"

namespace quelvo {

namespace {

constexpr double longestCodeLifetime = 660;

bool isApprovalCode(std::string_view code) {
    return code.size() == 12 && std::all_of(code.begin(), code.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
           });
}

}  // namespace

bool isUsablePairingRequest(const RelayPairingRequest& request, WallTime now) {
    return isApprovalCode(request.code) &&
           validOrganizationSecret(request.ticket.reveal(), relay::pairingTicketPrefix) &&
           expiresWithin(request.expiresAt, longestCodeLifetime, now);
}

std::ostream& operator<<(std::ostream& out, const RelayPairingRequest& request) {
    return out << "RelayPairingRequest(code: " << request.code << ", ticket: " << redactedText
               << ")";
}

std::ostream& operator<<(std::ostream& out, const RelayPairingReply& reply) {
    return out << "RelayPairingReply(status: " << reply.status << ", token: " << redactedText
               << ")";
}

std::ostream& operator<<(std::ostream& out, const QuelvoDeviceReply&) {
    return out << "QuelvoDeviceReply(token: " << redactedText << ")";
}

RelayPairingRequest JsonDecode<RelayPairingRequest>::decode(const JsonNode& node) {
    const JsonObjectReader object = node.object();
    return {object.required<std::string>("code"), object.required<Secret>("ticket"),
            object.required<double>("expiresAt"),
            object.required<std::int64_t>("pollIntervalSeconds")};
}

RelayPairingReply JsonDecode<RelayPairingReply>::decode(const JsonNode& node) {
    const JsonObjectReader object = node.object();
    return {object.required<std::string>("status"),  object.optional<Secret>("token"),
            object.optional<Uuid>("deviceId"),       object.required<double>("expiresAt"),
            object.optional<std::string>("scopeId"), object.optional<std::string>("scopeLabel")};
}

QuelvoDeviceReply JsonDecode<QuelvoDeviceReply>::decode(const JsonNode& node) {
    const JsonObjectReader object = node.object();
    return {object.required<std::string>("status"),
            object.optional<Secret>("token"),
            object.optional<Uuid>("deviceId"),
            object.optional<std::string>("scopeId"),
            object.optional<std::string>("scopeLabel"),
            object.optional<double>("expiresAt"),
            object.optional<bool>("durable"),
            object.optional<std::vector<QuelvoDeviceCapability>>("capabilities")};
}

}  // namespace quelvo
