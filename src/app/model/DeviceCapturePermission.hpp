#pragma once

#include <string>
#include <vector>

#include "model/CapturePermission.hpp"
#include "platform/CapturePlatform.hpp"
#include "platform/WorkerPool.hpp"

namespace quelvo {

// Capture permission as Linux has it: a type of device is allowed when none of the chosen
// devices refuses this user. Each device is opened and released on a worker, never prompting;
// a busy or absent device is allowed, and reports itself when the program starts.
class DeviceCapturePermission final : public CapturePermission {
  public:
    DeviceCapturePermission(VideoCaptureDirectory& video, AudioCaptureDirectory& audio,
                            WorkerPool& workers)
        : video_(video), audio_(audio), workers_(workers) {}

    Task<bool> authorize(CaptureMediaType type, std::vector<std::string> devices) override;

  private:
    bool mayOpen(CaptureMediaType type, const std::string& device) const;

    VideoCaptureDirectory& video_;
    AudioCaptureDirectory& audio_;
    WorkerPool& workers_;
};

}  // namespace quelvo
