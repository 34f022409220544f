#pragma once

#include "model/DeviceCatalogue.hpp"
#include "platform/CapturePlatform.hpp"

namespace quelvo {

// The devices the capture layers find. Phone cameras cannot be paired yet: none are listed.
class CaptureDeviceCatalogue final : public DeviceCatalogue {
  public:
    CaptureDeviceCatalogue(VideoCaptureDirectory& video, AudioCaptureDirectory& audio);

    std::vector<CaptureDevice> videoDevices() override;
    std::vector<CaptureDevice> audioDevices() override;
    std::vector<CaptureDevice> localCameras() override { return {}; }
    void retainLocalCameras(const std::set<std::string>&) override {}

  private:
    VideoCaptureDirectory& video_;
    AudioCaptureDirectory& audio_;
};

}  // namespace quelvo
