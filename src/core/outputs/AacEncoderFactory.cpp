/*
 * Adapts AacEncoder to the session interface: each session owns one encoder, hands samples and
 * times straight to it and repackages the packets it returns.
 */
#include "outputs/AacEncoderFactory.hpp"

#include "media/QuelvoFormat.hpp"
#include "outputs/encoding/AacEncoder.hpp"

namespace quelvo {
namespace {

class AacSession final : public AudioEncoderSession {
  public:
    // Only the bit rate comes from the settings; sample rate and channel count are fixed by the
    // program's format.
    explicit AacSession(const AudioEncoderSettings& settings)
        : encoder_({std::int32_t(QuelvoFormat::sampleRate), std::int32_t(QuelvoFormat::channels),
                    settings.bitRate}) {}

    std::vector<std::uint8_t> audioSpecificConfig() const override {
        return encoder_.audioSpecificConfig();
    }

    std::vector<EncodedAudioFrame> encode(std::span<const float> interleaved,
                                          std::int64_t sampleTime) override {
        return framesOf(encoder_.encode(interleaved, sampleTime));
    }
    // Goes through the same conversion as encode, so the last frames carry their times the same
    // way.
    std::vector<EncodedAudioFrame> flush() override { return framesOf(encoder_.flush()); }

  private:
    // Takes the packets by value so that their bytes can be moved, not copied, into the frames.
    // The order is kept, and no packets give an empty list.
    static std::vector<EncodedAudioFrame> framesOf(std::vector<EncodedAudioPacket> packets) {
        std::vector<EncodedAudioFrame> frames;
        for (EncodedAudioPacket& packet : packets) {
            frames.push_back({std::move(packet.data), packet.pts});
        }
        return frames;
    }

    AacEncoder encoder_;
};

}  // namespace

std::unique_ptr<AudioEncoderSession> AacEncoderFactory::make(const AudioEncoderSettings& settings) {
    return std::make_unique<AacSession>(settings);
}

}  // namespace quelvo
