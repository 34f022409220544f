#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "media/I420Frame.hpp"

struct x264_t;

namespace quelvo {

enum class H264Profile { baseline, main, high };

// x264's (and ffmpeg's) name for the profile: "baseline", "main" or "high".
const char* profileName(H264Profile profile);

// How long a picture may stay inside the encoder, which bounds what a stop or a crash loses.
enum class H264Delay {
    // Each picture leaves with the call that takes it: no lookahead, no B-frames, the picture cut
    // into one slice per thread.
    none,
    // The preset's quality with `threads` pictures in flight and `lookahead` pictures of rate
    // control lookahead.
    bounded,
};

// A hard cap on the encoded bytes within any window of `seconds`.
struct DataRateLimit {
    std::int64_t bytes = 0;
    double seconds = 1.0;
    bool operator==(const DataRateLimit&) const = default;
};

struct H264EncoderSettings {
    std::int32_t width = 1280;
    std::int32_t height = 720;
    std::int32_t fps = 30;
    std::int64_t bitRate = 4'000'000;  // average, bits per second
    // The longest distance between key frames, in frames.
    std::int32_t keyFrameInterval = 60;
    H264Profile profile = H264Profile::high;
    // Level as ten times its number (31 for 3.1); chosen by the encoder when absent.
    std::optional<std::int32_t> level;
    // B-frames; off, so presentation order is decoding order.
    bool allowFrameReordering = false;
    // Without a limit the encoder cannot change its bit rate while running.
    std::optional<DataRateLimit> dataRateLimit;
    // An x264 speed preset ("ultrafast" … "veryslow").
    std::string preset = "veryfast";
    H264Delay delay = H264Delay::bounded;
    // Fixed, so that neither the delay nor the memory depend on the machine.
    std::int32_t threads = 4;
    std::int32_t lookahead = 2;
};

// One encoded picture: Annex B NAL units, time stamps in frames (1 / fps seconds).
struct EncodedVideoPacket {
    std::vector<std::uint8_t> data;
    std::int64_t pts = 0;
    std::int64_t dts = 0;
    bool keyFrame = false;
};

// H.264 over libx264. Used from one thread at a time. Throws QuelvoError when the encoder
// cannot be made or a picture cannot be encoded.
class H264Encoder {
  public:
    explicit H264Encoder(H264EncoderSettings settings);
    ~H264Encoder();
    H264Encoder(const H264Encoder&) = delete;
    H264Encoder& operator=(const H264Encoder&) = delete;

    // Encodes one picture stamped `pts` (frames); returns the packets that became ready, which
    // may belong to earlier pictures while the encoder's pipeline fills.
    std::vector<EncodedVideoPacket> encode(const I420Frame& picture, std::int64_t pts);
    // Every packet still held inside the encoder.
    std::vector<EncodedVideoPacket> flush();

    // The sequence and picture parameter sets as Annex B NAL units, for a container's header.
    const std::vector<std::uint8_t>& parameterSets() const { return parameterSets_; }

    // Changes the bit rate and data-rate limit of the running encoder. Returns 0 when the new
    // values take effect (from the next picture); otherwise the refusal: x264's own negative
    // status, or -1 when the old or the new settings have no data-rate limit, where x264 would
    // accept the call but keep its old rate.
    int changeBitRate(std::int64_t bitRate, std::optional<DataRateLimit> dataRateLimit);

    const H264EncoderSettings& settings() const { return settings_; }

  private:
    H264EncoderSettings settings_;
    x264_t* encoder_ = nullptr;
    std::vector<std::uint8_t> parameterSets_;
};

}  // namespace quelvo
