#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "capture/LocalCameraConnector.hpp"
#include "media/CapturedVideoFrame.hpp"
#include "media/VideoInputMode.hpp"
#include "platform/CaptureDevice.hpp"
#include "platform/CapturePlatform.hpp"
#include "platform/Executor.hpp"

namespace quelvo {

// The operating system's capture layers one capture works with.
struct CapturePlatform {
    VideoCaptureDirectory& video;
    AudioCaptureDirectory& audio;
    LocalCameraConnector& localCameras;
};

enum class CaptureMediaType { video, audio };

// One capture slot of the engine: a video device (or a paired phone camera) and an audio
// device. Session work runs on its control executor ("quelvo.capture.control"); every callback
// runs on the engine's media executor. Failures become status lines, never exceptions.
class DeviceCapture {
  public:
    struct Callbacks {
        std::function<void(const CapturedVideoFrame&, double hostSeconds)> onVideo;
        // Interleaved 48 kHz stereo floats and the host-clock time of the first sample frame.
        std::function<void(std::vector<float> samples, double hostSeconds)> onAudio;
        // kind is "video" or "audio".
        std::function<void(const std::string& kind, bool ok, const std::string& message)> onStatus;
        // Empty after a reconfiguration of the video side.
        std::function<void(const std::string& line)> onVideoFormat;
        std::function<void()> onAudioReset;
        std::function<void()> onVideoReset;
    };

    DeviceCapture(Executor& media, Executor& control, CapturePlatform platform);
    ~DeviceCapture();
    DeviceCapture(const DeviceCapture&) = delete;
    DeviceCapture& operator=(const DeviceCapture&) = delete;

    // Set before the first `select`.
    Callbacks& callbacks();

    void select(std::string video, std::string audio, VideoInputMode mode, bool forceVideo);
    // Clears the choice and stops everything; `completion` runs on the media executor.
    void stop(std::function<void()> completion);

    static std::vector<CaptureDevice> devices(CapturePlatform& platform, CaptureMediaType type);

  private:
    struct State;
    std::shared_ptr<State> state_;
};

// The mode search for a fixed mode: the first progressive 1920x1080 format, in the device's
// order, with a rate range that holds 1/D within 0.0001.
const VideoCaptureFormat* findFixedFormat(const std::vector<VideoCaptureFormat>& formats,
                                          FrameDuration duration);
// The format for `automatic`: 1280x720 at the highest rate the device offers, else its first.
const VideoCaptureFormat* findAutomaticFormat(const std::vector<VideoCaptureFormat>& formats);

}  // namespace quelvo
