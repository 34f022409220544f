#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/QuelvoError.hpp"
#include "media/CapturedAudioBuffer.hpp"
#include "media/CapturedVideoFrame.hpp"
#include "media/VideoInputMode.hpp"
#include "platform/CaptureDevice.hpp"

namespace quelvo {

// What a device capture needs of the operating system's capture layers. Handlers are called
// on the layer's own threads.

struct DeviceChange {
    std::string id;
    bool connected = false;
};
using DeviceChangeHandler = std::function<void(const DeviceChange&)>;

// Stops the notifications it stands for when destroyed.
class DeviceWatch {
  public:
    virtual ~DeviceWatch() = default;
};

// Called once when a running stream ends by itself; the description is absent when the device
// simply went away.
using InterruptionHandler = std::function<void(std::optional<std::string> description)>;

struct VideoFrameRateRange {
    double minRate = 0;
    double maxRate = 0;
    bool operator==(const VideoFrameRateRange&) const = default;
};

struct VideoCaptureFormat {
    CapturePixelFormat pixelFormat = CapturePixelFormat::yuyv;
    int width = 0;
    int height = 0;
    bool interlaced = false;
    std::vector<VideoFrameRateRange> rateRanges;
};

// The capture time is on the host clock when present; absent when the device has no clock
// that can be related to it.
using VideoFrameHandler =
    std::function<void(CapturedVideoFrame frame, std::optional<double> captureSeconds)>;
using AudioBufferHandler =
    std::function<void(CapturedAudioBuffer buffer, std::optional<double> captureSeconds)>;

// An opened video device. Destroying it stops the stream and releases the device.
class VideoCaptureDevice {
  public:
    virtual ~VideoCaptureDevice() = default;
    virtual const std::string& name() const = 0;
    // The device's formats in its own order, limited to pixel formats the program converts.
    virtual const std::vector<VideoCaptureFormat>& formats() const = 0;
    // Throws QuelvoError with the sentence for the operator.
    virtual void configure(const VideoCaptureFormat& format,
                           std::optional<FrameDuration> frameDuration) = 0;
    virtual bool start(VideoFrameHandler onFrame, InterruptionHandler onInterrupted) = 0;
    virtual bool running() const = 0;
};

class AudioCaptureDevice {
  public:
    virtual ~AudioCaptureDevice() = default;
    virtual const std::string& name() const = 0;
    virtual bool start(AudioBufferHandler onBuffer, InterruptionHandler onInterrupted) = 0;
    virtual bool running() const = 0;
};

// A present device that the system does not let this user open.
class CaptureAccessDenied : public QuelvoError {
  public:
    using QuelvoError::QuelvoError;
};

// Devices are looked up only among the ones present: an identifier is never a path.
template <typename Device>
class CaptureDirectory {
  public:
    virtual ~CaptureDirectory() = default;
    virtual std::vector<CaptureDevice> devices() = 0;
    // None when no present device has this identifier; throws QuelvoError when it is present
    // but cannot be opened, CaptureAccessDenied when it may not be.
    virtual std::unique_ptr<Device> open(const std::string& id) = 0;
    virtual std::unique_ptr<DeviceWatch> watch(DeviceChangeHandler onChange) = 0;
};

using VideoCaptureDirectory = CaptureDirectory<VideoCaptureDevice>;
using AudioCaptureDirectory = CaptureDirectory<AudioCaptureDevice>;

}  // namespace quelvo
