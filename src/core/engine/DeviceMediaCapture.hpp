#pragma once

#include <memory>

#include "capture/DeviceCapture.hpp"
#include "engine/MediaCapture.hpp"
#include "media/FramePool.hpp"

namespace quelvo {

// A capture slot of the engine over a device capture with a control queue of its own
// ("quelvo.capture.control").
class DeviceMediaCapture final : public MediaCapture {
  public:
    static constexpr const char* controlQueueLabel = "quelvo.capture.control";

    DeviceMediaCapture(Executor& media, std::shared_ptr<Executor> control,
                       CapturePlatform platform);

    // Each capture it makes gets a new serial control queue.
    static Factory factory(CapturePlatform platform);

    void setCallbacks(Callbacks callbacks) override;
    void select(const std::string& video, const std::string& audio, VideoInputMode mode,
                bool forceVideo) override;
    void stop(std::function<void()> completion) override;

  private:
    // Declared first: the device capture works on it until it is gone.
    std::shared_ptr<Executor> control_;
    DeviceCapture device_;
    // The frames its pictures are converted into, reused from tick to tick.
    std::shared_ptr<FramePool> conversions_ = std::make_shared<FramePool>();
};

}  // namespace quelvo
