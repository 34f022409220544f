#pragma once

#include <string>
#include <vector>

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

// The name of the first of `devices` listed under `id`, or `fallback`.
std::string deviceName(const std::vector<CaptureDevice>& devices, const std::string& id,
                       const std::string& fallback = "");

}  // namespace quelvo
