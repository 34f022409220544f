#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "media/I420Frame.hpp"
#include "outputs/VideoEncoderSettings.hpp"

namespace quelvo {

// One encoded access unit in Annex-B form, with its times in ticks (1/30 s).
struct EncodedVideoFrame {
    std::vector<std::uint8_t> annexB;
    std::int64_t presentationTick = 0;
    std::int64_t decodeTick = 0;
    bool keyFrame = false;
};

// What a new session is made with.
struct VideoSessionRequest {
    std::int32_t width = 0;
    std::int32_t height = 0;
    VideoFormat format = VideoFormat::h264;
    // Frames per second the encoder is made for: the expected rate, or the program's.
    double frameRate = 30;
    bool lowLatencyRateControl = false;
    VideoSessionOptions options;
};

// A running H.264 encoder (libx264 behind it). Live changes report the encoder's own status:
// 0 when it took the change, its non-zero refusal otherwise.
class VideoEncoderSession {
  public:
    virtual ~VideoEncoderSession() = default;
    virtual std::int32_t applyBitrate(const BitrateOptions& options) = 0;
    // Its status is never checked; 0 clears the hint.
    virtual void setExpectedFrameRate(double rate) = 0;
    // The access units that are ready after this frame (none while the encoder fills up).
    virtual std::vector<EncodedVideoFrame> encode(const I420Frame& picture,
                                                  std::int64_t presentationTick) = 0;
    // The access units still held inside the encoder, at the end of its stream.
    virtual std::vector<EncodedVideoFrame> flush() = 0;
};

class VideoEncoderFactory {
  public:
    virtual ~VideoEncoderFactory() = default;
    // Throws when the session cannot be made.
    virtual std::unique_ptr<VideoEncoderSession> make(const VideoSessionRequest& request) = 0;
};

}  // namespace quelvo
