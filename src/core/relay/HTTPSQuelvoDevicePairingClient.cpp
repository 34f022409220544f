/*
 * Builds the JSON bodies and paths of the version 2 device pairing calls and hands them to the
 * shared exchange, which decodes each reply into its record. Pairing starts without a credential;
 * the ticket or token of the later calls goes to the exchange beside an empty JSON object, never
 * inside the body.
 */
#include "relay/HTTPSQuelvoDevicePairingClient.hpp"

#include <nlohmann/json.hpp>

#include "base/JsonWriter.hpp"

namespace quelvo {

HTTPSQuelvoDevicePairingClient::HTTPSQuelvoDevicePairingClient(const Url& server,
                                                               HttpsExchange exchange)
    : exchange_(server, std::move(exchange), PairingReplySource::sameURL) {}

Task<RelayPairingRequest> HTTPSQuelvoDevicePairingClient::begin(
    std::string name, std::vector<QuelvoDeviceCapability> capabilities) {
    // Starts as an array because a default json value is null: an empty capability list must go
    // out as [], not null.
    nlohmann::json raw = nlohmann::json::array();
    for (const QuelvoDeviceCapability capability : capabilities) {
        raw.push_back(rawValue(capability));
    }
    return exchange_.decoded<RelayPairingRequest>(
        "v2/devices/pair", writeJson(nlohmann::json{{"name", name}, {"capabilities", raw}}),
        std::nullopt);
}

Task<QuelvoDeviceReply> HTTPSQuelvoDevicePairingClient::claim(Secret ticket) {
    return exchange_.decoded<QuelvoDeviceReply>("v2/devices/claim", "{}", std::move(ticket));
}

Task<QuelvoDeviceReply> HTTPSQuelvoDevicePairingClient::check(Secret token) {
    return exchange_.decoded<QuelvoDeviceReply>("v2/devices/status", "{}", std::move(token));
}

}  // namespace quelvo
