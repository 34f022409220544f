/*
 * Looks a camera up by its identifier at the moment of connecting, then hands its endpoint and
 * both handlers to a new receiver, which the caller owns.
 */
#include "cameras/RegisteredLocalCameras.hpp"

#include "cameras/LocalCameraReceiver.hpp"

namespace quelvo {

std::unique_ptr<LocalCameraLink> RegisteredLocalCameras::connect(
    const std::string& id, LocalCameraFrameHandler onFrame, LocalCameraStatusHandler onStatus) {
    std::optional<LocalCameraEndpoint> endpoint = registry_.endpoint(id);
    if (!endpoint) return nullptr;
    return std::make_unique<LocalCameraReceiver>(std::move(*endpoint), std::move(onFrame),
                                                 std::move(onStatus));
}

}  // namespace quelvo
