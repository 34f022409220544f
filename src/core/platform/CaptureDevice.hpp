#pragma once

#include <string>

namespace quelvo {

// A device as listed and chosen: a stable identifier and the name the operator reads. Phone
// cameras on the local network have identifiers that begin with "lan:".
struct CaptureDevice {
    std::string id;
    std::string name;

    bool operator==(const CaptureDevice&) const = default;
};

inline constexpr const char* localCameraPrefix = "lan:";

bool isLocalCameraIdentifier(const std::string& identifier);

}  // namespace quelvo
