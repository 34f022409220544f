#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/CapturePlatform.hpp"
#include "platform/V4l2Io.hpp"

namespace quelvo {

// A V4L2 capture node streaming through mmap buffers: each filled buffer is copied out and
// handed back to the driver at once, so the driver's few buffers never run out while the
// engine holds frames.
class V4l2Camera final : public VideoCaptureDevice {
  public:
    // Throws QuelvoError when the node cannot be opened or is no streaming capture device.
    V4l2Camera(V4l2Io& io, const std::string& devnode, std::string name);
    ~V4l2Camera() override;
    V4l2Camera(const V4l2Camera&) = delete;
    V4l2Camera& operator=(const V4l2Camera&) = delete;

    const std::string& name() const override { return name_; }
    const std::vector<VideoCaptureFormat>& formats() const override { return formats_; }
    void configure(const VideoCaptureFormat& format,
                   std::optional<FrameDuration> frameDuration) override;
    bool start(VideoFrameHandler onFrame, InterruptionHandler onInterrupted) override;
    bool running() const override { return running_; }

    static constexpr std::uint32_t bufferCount = 4;

  private:
    struct MappedBuffer {
        void* address = nullptr;
        std::size_t length = 0;
    };

    void readFormats();
    void readSizes(std::uint32_t fourcc, CapturePixelFormat pixelFormat);
    void addFormat(std::uint32_t fourcc, CapturePixelFormat pixelFormat, int width, int height);
    std::vector<VideoFrameRateRange> readRates(std::uint32_t fourcc, int width, int height);
    bool interlaced(std::uint32_t fourcc, int width, int height);
    bool mapBuffers();
    void releaseBuffers();
    void stream(VideoFrameHandler onFrame, InterruptionHandler onInterrupted);
    void interrupt(const InterruptionHandler& onInterrupted, int error);
    // False when streaming must end.
    bool takeFrame(const VideoFrameHandler& onFrame, const InterruptionHandler& onInterrupted);

    V4l2Io& io_;
    int fd_ = -1;
    std::string name_;
    std::vector<VideoCaptureFormat> formats_;
    CapturePixelFormat activeFormat_ = CapturePixelFormat::yuyv;
    int activeWidth_ = 0;
    int activeHeight_ = 0;
    int activeStride_ = 0;
    bool configured_ = false;
    std::vector<MappedBuffer> buffers_;
    std::atomic<bool> stopping_{false};
    std::atomic<bool> running_{false};
    std::thread thread_;
};

// The operator's sentence for a failed device call.
std::string describeDeviceError(int error);

}  // namespace quelvo
