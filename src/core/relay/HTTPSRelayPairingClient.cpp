#include "relay/HTTPSRelayPairingClient.hpp"

#include <nlohmann/json.hpp>

#include "base/JsonWriter.hpp"

namespace quelvo {

HTTPSRelayPairingClient::HTTPSRelayPairingClient(const Url& server, HttpsExchange exchange)
    : exchange_(server, std::move(exchange), PairingReplySource::sameHost) {}

Task<RelayPairingRequest> HTTPSRelayPairingClient::begin(std::string name) {
    Task<std::string> sent =
        exchange_.post("v1/devices/pair", writeJson(nlohmann::json{{"name", name}}), std::nullopt);
    const std::string body = co_await std::move(sent);
    co_return decodeJson<RelayPairingRequest>(body, RelayPairingExchange::replyLimit);
}

Task<RelayPairingReply> HTTPSRelayPairingClient::claim(Secret ticket) {
    Task<std::string> sent = exchange_.post("v1/devices/claim", "{}", std::move(ticket));
    const std::string body = co_await std::move(sent);
    co_return decodeJson<RelayPairingReply>(body, RelayPairingExchange::replyLimit);
}

Task<RelayPairingReply> HTTPSRelayPairingClient::check(Secret token) {
    Task<std::string> sent = exchange_.post("v1/devices/status", "{}", std::move(token));
    const std::string body = co_await std::move(sent);
    co_return decodeJson<RelayPairingReply>(body, RelayPairingExchange::replyLimit);
}

}  // namespace quelvo
