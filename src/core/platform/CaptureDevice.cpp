#include "platform/CaptureDevice.hpp"

namespace quelvo {

bool isLocalCameraIdentifier(const std::string& identifier) {
    return identifier.rfind(localCameraPrefix, 0) == 0;
}

}  // namespace quelvo
