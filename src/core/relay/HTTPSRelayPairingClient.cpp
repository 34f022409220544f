/*
 * Maps the three version 1 pairing calls to their paths and bodies and leaves sending, checking
 * and decoding to the shared exchange. Only the first call carries data in its body; the others
 * send an empty object and pass their secret separately.
 */
#include "relay/HTTPSRelayPairingClient.hpp"

#include <nlohmann/json.hpp>

#include "base/JsonWriter.hpp"

namespace quelvo {

HTTPSRelayPairingClient::HTTPSRelayPairingClient(const Url& server, HttpsExchange exchange)
    : exchange_(server, std::move(exchange), PairingReplySource::sameHost) {}

Task<RelayPairingRequest> HTTPSRelayPairingClient::begin(std::string name) {
    return exchange_.decoded<RelayPairingRequest>(
        "v1/devices/pair", writeJson(nlohmann::json{{"name", name}}), std::nullopt);
}

Task<RelayPairingReply> HTTPSRelayPairingClient::claim(Secret ticket) {
    return exchange_.decoded<RelayPairingReply>("v1/devices/claim", "{}", std::move(ticket));
}

Task<RelayPairingReply> HTTPSRelayPairingClient::check(Secret token) {
    return exchange_.decoded<RelayPairingReply>("v1/devices/status", "{}", std::move(token));
}

}  // namespace quelvo
