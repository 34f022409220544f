#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quelvo {

// A paired phone camera as the registry holds it; capture passes it on unread. Made only by
// make(), so `id` begins with "lan:", `host` is not empty, `port` is 1 to 65535 and `key` is
// normalized. The key opens the camera's stream: descriptions print it as "[redacted]".
struct LocalCameraEndpoint {
    std::string id;  // "lan:" and the camera's session identifier
    std::string name;
    std::string host;
    std::int64_t port = 0;
    std::string key;

    // One SRT socket option by its libsrt name, with its value as text.
    using SrtOption = std::pair<std::string, std::string>;

    static std::optional<LocalCameraEndpoint> make(std::string_view id, std::string name,
                                                   std::string host, std::int64_t port,
                                                   std::string_view key);
    // Upper case without white space and "-": 16 or 32 hexadecimal digits, or none.
    static std::optional<std::string> normalizedKey(std::string_view key);

    // What the receiver sets on its caller socket, in this order. The host never enters them.
    std::vector<SrtOption> srtOptions() const;

    bool operator==(const LocalCameraEndpoint&) const = default;
};

std::ostream& operator<<(std::ostream& out, const LocalCameraEndpoint& endpoint);

}  // namespace quelvo
