/*
 * Builds the value for one paired camera, refusing bad input up front, and turns it into SRT
 * socket settings. make() normalizes the key first and assembles the endpoint only when key, host
 * and port pass their checks.
 */
#include "cameras/LocalCameraEndpoint.hpp"

#include <algorithm>
#include <ostream>

#include "base/Secret.hpp"
#include "base/Text.hpp"
#include "platform/CaptureDevice.hpp"

namespace quelvo {

namespace {

// Lower case letters need no test, because normalizedKey() uppercases the text before it comes
// here.
bool isHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
}

}  // namespace

std::optional<LocalCameraEndpoint> LocalCameraEndpoint::make(std::string_view id, std::string name,
                                                             std::string host, std::int64_t port,
                                                             std::string_view key) {
    std::optional<std::string> normalized = normalizedKey(key);
    if (!normalized || host.empty() || port < 1 || port > 65535) return std::nullopt;
    return LocalCameraEndpoint{std::string(localCameraPrefix) + std::string(id), std::move(name),
                               std::move(host), port, std::move(*normalized)};
}

std::optional<std::string> LocalCameraEndpoint::normalizedKey(std::string_view key) {
    std::string kept;
    for (const std::string& piece : text::splitAtWhiteSpace(text::uppercased(key))) {
        std::copy_if(piece.begin(), piece.end(), std::back_inserter(kept),
                     [](char c) { return c != '-'; });
    }
    // Lengths count after cleaning: "ab12-cd34 ef56-7890" becomes the 16 digits "AB12CD34EF567890"
    // and passes.
    if (kept.size() != 16 && kept.size() != 32) return std::nullopt;
    if (!std::all_of(kept.begin(), kept.end(), isHexDigit)) return std::nullopt;
    return kept;
}

std::vector<LocalCameraEndpoint::SrtOption> LocalCameraEndpoint::srtOptions() const {
    // The digits serve as the passphrase in text form, not decoded to bytes. Latency and
    // connection timeout are in milliseconds; a pbkeylen of 16 bytes selects AES-128.
    return {{"transtype", "live"}, {"latency", "160"}, {"conntimeo", "2000"},
            {"passphrase", key},   {"pbkeylen", "16"}, {"enforcedencryption", "true"}};
}

std::ostream& operator<<(std::ostream& out, const LocalCameraEndpoint& endpoint) {
    return out << "LocalCameraEndpoint(id: " << endpoint.id << ", name: " << endpoint.name
               << ", host: " << endpoint.host << ", port: " << endpoint.port
               << ", key: " << redactedText << ")";
}

}  // namespace quelvo
