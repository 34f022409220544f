#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace quelvo {

struct AudioEncoderSettings {
    std::int64_t bitRate = 64'000;
    friend bool operator==(const AudioEncoderSettings&, const AudioEncoderSettings&) = default;
};

// One raw AAC frame and the program sample (48 kHz) it starts at.
struct EncodedAudioFrame {
    std::vector<std::uint8_t> bytes;
    std::int64_t sampleTime = 0;
};

// A running AAC encoder (libavcodec behind it) for 48 kHz stereo program audio. It buffers
// whatever does not fill a whole frame; a block that does not follow on from the last one
// starts a new run of frames at its own time, so tick gaps become presentation gaps.
class AudioEncoderSession {
  public:
    virtual ~AudioEncoderSession() = default;
    virtual std::vector<std::uint8_t> audioSpecificConfig() const = 0;
    virtual std::vector<EncodedAudioFrame> encode(std::span<const float> interleaved,
                                                  std::int64_t sampleTime) = 0;
    // What it still holds, padded to whole frames, at the end of its stream.
    virtual std::vector<EncodedAudioFrame> flush() = 0;
};

class AudioEncoderFactory {
  public:
    virtual ~AudioEncoderFactory() = default;
    // Throws when the encoder cannot be made.
    virtual std::unique_ptr<AudioEncoderSession> make(const AudioEncoderSettings& settings) = 0;
};

}  // namespace quelvo
