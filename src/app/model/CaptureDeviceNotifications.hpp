#pragma once

#include "model/DeviceNotifications.hpp"

namespace quelvo {

// Cameras from udev, microphones from the sound server.
class CaptureDeviceNotifications final : public DeviceNotifications {
  public:
    CaptureDeviceNotifications(VideoCaptureDirectory& video, AudioCaptureDirectory& audio);

    std::unique_ptr<DeviceWatch> watch(DeviceChangeHandler onChange) override;

  private:
    VideoCaptureDirectory& video_;
    AudioCaptureDirectory& audio_;
};

}  // namespace quelvo
