#pragma once

#include "cameras/LocalCameraRegistry.hpp"
#include "capture/LocalCameraConnector.hpp"

namespace quelvo {

// Starts a receiver for a camera of the registry; none for an identifier it does not hold.
class RegisteredLocalCameras final : public LocalCameraConnector {
  public:
    explicit RegisteredLocalCameras(const LocalCameraRegistry& registry) : registry_(registry) {}

    std::unique_ptr<LocalCameraLink> connect(const std::string& id, LocalCameraFrameHandler onFrame,
                                             LocalCameraStatusHandler onStatus) override;

  private:
    const LocalCameraRegistry& registry_;
};

}  // namespace quelvo
