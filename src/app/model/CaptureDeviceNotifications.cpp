/*
 * Merges camera and microphone changes into one subscription: the same handler goes to both
 * directories, and the caller holds a single object for both.
 */
#include "model/CaptureDeviceNotifications.hpp"

#include <utility>

namespace quelvo {
namespace {

// Has no behaviour beyond ownership: dropping it drops both inner watches.
class BothWatches final : public DeviceWatch {
  public:
    BothWatches(std::unique_ptr<DeviceWatch> video, std::unique_ptr<DeviceWatch> audio)
        : video_(std::move(video)), audio_(std::move(audio)) {}

  private:
    std::unique_ptr<DeviceWatch> video_;
    std::unique_ptr<DeviceWatch> audio_;
};

}  // namespace

CaptureDeviceNotifications::CaptureDeviceNotifications(VideoCaptureDirectory& video,
                                                       AudioCaptureDirectory& audio)
    : video_(video), audio_(audio) {}

std::unique_ptr<DeviceWatch> CaptureDeviceNotifications::watch(DeviceChangeHandler onChange) {
    // Both calls need the handler, so neither may move from it.
    return std::make_unique<BothWatches>(video_.watch(onChange), audio_.watch(onChange));
}

}  // namespace quelvo
