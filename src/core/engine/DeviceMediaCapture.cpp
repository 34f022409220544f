/*
 * Adapts a device capture to the engine's capture interface. Calls and most callbacks pass
 * straight through; video is the exception, as each captured frame is wrapped with the conversion
 * pool into a camera frame, whose conversion waits until its picture is asked for.
 */
#include "engine/DeviceMediaCapture.hpp"

#include <utility>

#include "platform/SerialQueue.hpp"

namespace quelvo {

DeviceMediaCapture::DeviceMediaCapture(Executor& media, std::shared_ptr<Executor> control,
                                       CapturePlatform platform)
    : control_(std::move(control)), device_(media, *control_, platform) {}

MediaCapture::Factory DeviceMediaCapture::factory(CapturePlatform platform) {
    return [platform](Executor& media) {
        return std::make_unique<DeviceMediaCapture>(
            media, std::make_shared<SerialQueue>(controlQueueLabel), platform);
    };
}

void DeviceMediaCapture::setCallbacks(Callbacks callbacks) {
    DeviceCapture::Callbacks& device = device_.callbacks();
    // Wrapping an empty handler would produce a callable that looks set and throws when the first
    // frame arrives.
    if (callbacks.onVideo) {
        // The callback holds its own share of the pool, because `conversions_` is destroyed before
        // `device_`, which keeps the callback.
        device.onVideo = [onVideo = std::move(callbacks.onVideo), pool = conversions_](
                             const CapturedVideoFrame& frame, double hostSeconds) {
            onVideo(CameraFrame(frame, pool), hostSeconds);
        };
    }
    device.onAudio = std::move(callbacks.onAudio);
    device.onStatus = std::move(callbacks.onStatus);
    device.onVideoFormat = std::move(callbacks.onVideoFormat);
    device.onAudioReset = std::move(callbacks.onAudioReset);
    device.onVideoReset = std::move(callbacks.onVideoReset);
}

void DeviceMediaCapture::select(const std::string& video, const std::string& audio,
                                VideoInputMode mode, bool forceVideo) {
    device_.select(video, audio, mode, forceVideo);
}

void DeviceMediaCapture::stop(std::function<void()> completion) {
    device_.stop(std::move(completion));
}

}  // namespace quelvo
