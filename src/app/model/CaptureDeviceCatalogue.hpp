/*
 * Puts cameras, microphones and paired phone cameras behind one interface by forwarding to three
 * sources it does not own.
 */
#pragma once

#include "cameras/LocalCameraRegistry.hpp"
#include "model/DeviceCatalogue.hpp"
#include "platform/CapturePlatform.hpp"

namespace quelvo {

// The devices the capture layers find, and the phone cameras paired in this run.
class CaptureDeviceCatalogue final : public DeviceCatalogue {
  public:
    CaptureDeviceCatalogue(VideoCaptureDirectory& video, AudioCaptureDirectory& audio,
                           LocalCameraRegistry& paired = LocalCameraRegistry::shared());

    std::vector<CaptureDevice> videoDevices() override;
    std::vector<CaptureDevice> audioDevices() override;
    std::vector<CaptureDevice> localCameras() override { return paired_.devices(); }
    // Acts on the registry itself, so with the default argument other users of the shared registry
    // see the removal too.
    void retainLocalCameras(const std::set<std::string>& ids) override { paired_.retainOnly(ids); }

  private:
    // Held by reference: both directories and the registry must outlive this catalogue.
    VideoCaptureDirectory& video_;
    AudioCaptureDirectory& audio_;
    LocalCameraRegistry& paired_;
};

}  // namespace quelvo
