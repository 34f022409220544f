#include "relay/HTTPSQuelvoDevicePairingClient.hpp"

#include <nlohmann/json.hpp>

#include "base/JsonWriter.hpp"

namespace quelvo {

HTTPSQuelvoDevicePairingClient::HTTPSQuelvoDevicePairingClient(const Url& server,
                                                               HttpsExchange exchange)
    : exchange_(server, std::move(exchange), PairingReplySource::sameURL) {}

Task<RelayPairingRequest> HTTPSQuelvoDevicePairingClient::begin(
    std::string name, std::vector<QuelvoDeviceCapability> capabilities) {
    nlohmann::json raw = nlohmann::json::array();
    for (const QuelvoDeviceCapability capability : capabilities) {
        raw.push_back(rawValue(capability));
    }
    Task<std::string> sent = exchange_.post(
        "v2/devices/pair", writeJson(nlohmann::json{{"name", name}, {"capabilities", raw}}),
        std::nullopt);
    const std::string body = co_await std::move(sent);
    co_return decodeJson<RelayPairingRequest>(body, RelayPairingExchange::replyLimit);
}

Task<QuelvoDeviceReply> HTTPSQuelvoDevicePairingClient::claim(Secret ticket) {
    Task<std::string> sent = exchange_.post("v2/devices/claim", "{}", std::move(ticket));
    const std::string body = co_await std::move(sent);
    co_return decodeJson<QuelvoDeviceReply>(body, RelayPairingExchange::replyLimit);
}

Task<QuelvoDeviceReply> HTTPSQuelvoDevicePairingClient::check(Secret token) {
    Task<std::string> sent = exchange_.post("v2/devices/status", "{}", std::move(token));
    const std::string body = co_await std::move(sent);
    co_return decodeJson<QuelvoDeviceReply>(body, RelayPairingExchange::replyLimit);
}

}  // namespace quelvo
