#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "outputs/encoding/AudioFrameFifo.hpp"

struct AVCodecContext;
struct AVFrame;
struct AVPacket;

namespace quelvo {

struct AacEncoderSettings {
    std::int32_t sampleRate = 48000;
    std::int32_t channels = 2;
    std::int64_t bitRate = 160'000;
};

// One AAC frame; times in sample frames. The first packets start before 0 by the encoder's
// priming (`initialPadding`), which a container hides with an edit list.
struct EncodedAudioPacket {
    std::vector<std::uint8_t> data;
    std::int64_t pts = 0;
    std::int64_t duration = 0;
};

// AAC-LC over libavcodec, fed with interleaved float blocks of any length through a FIFO of
// encoder-sized frames. Used from one thread at a time. Throws QuelvoError when the encoder
// cannot be made or refuses audio.
class AacEncoder {
  public:
    explicit AacEncoder(AacEncoderSettings settings = {});
    ~AacEncoder();
    AacEncoder(const AacEncoder&) = delete;
    AacEncoder& operator=(const AacEncoder&) = delete;

    // `position` is where the block starts, in sample frames.
    std::vector<EncodedAudioPacket> encode(std::span<const float> interleaved,
                                           std::int64_t position);
    // Encodes what waits in the FIFO and drains the encoder; nothing may follow.
    std::vector<EncodedAudioPacket> flush();

    // The AudioSpecificConfig for a container's header.
    const std::vector<std::uint8_t>& audioSpecificConfig() const { return config_; }
    std::int32_t frameSize() const;
    std::int32_t initialPadding() const;
    const AacEncoderSettings& settings() const { return settings_; }

  private:
    void release();
    void send(const AudioFrame* frame, std::vector<EncodedAudioPacket>& packets);

    AacEncoderSettings settings_;
    AVCodecContext* context_ = nullptr;
    AVFrame* frame_ = nullptr;
    AVPacket* packet_ = nullptr;
    std::vector<std::uint8_t> config_;
    AudioFrameFifo fifo_;
};

}  // namespace quelvo
