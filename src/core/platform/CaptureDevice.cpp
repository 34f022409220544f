/*
 * Matches camera identifiers against the local-network prefix and looks up a device's display name
 * in a list.
 */
#include "platform/CaptureDevice.hpp"

#include <algorithm>

namespace quelvo {

bool isLocalCameraIdentifier(const std::string& identifier) {
    // Starting rfind at 0 accepts a match only there: "lan:7" passes, "xlan:7" does not.
    return identifier.rfind(localCameraPrefix, 0) == 0;
}

std::string deviceName(const std::vector<CaptureDevice>& devices, const std::string& id,
                       const std::string& fallback) {
    const auto found = std::find_if(devices.begin(), devices.end(),
                                    [&](const CaptureDevice& device) { return device.id == id; });
    return found == devices.end() ? fallback : found->name;
}

}  // namespace quelvo
