#pragma once

#include <cstdint>
#include <string>

namespace quelvo {

// A paired phone camera as the registry holds it; capture passes it on unread.
struct LocalCameraEndpoint {
    std::string id;  // "lan:" and the camera's normalized key
    std::string name;
    std::string host;
    std::int64_t port = 0;
    std::string key;

    bool operator==(const LocalCameraEndpoint&) const = default;
};

}  // namespace quelvo
