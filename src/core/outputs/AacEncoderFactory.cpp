#include "outputs/AacEncoderFactory.hpp"

#include "media/QuelvoFormat.hpp"
#include "outputs/encoding/AacEncoder.hpp"

namespace quelvo {
namespace {

class AacSession final : public AudioEncoderSession {
  public:
    explicit AacSession(const AudioEncoderSettings& settings)
        : encoder_({std::int32_t(QuelvoFormat::sampleRate), std::int32_t(QuelvoFormat::channels),
                    settings.bitRate}) {}

    std::vector<std::uint8_t> audioSpecificConfig() const override {
        return encoder_.audioSpecificConfig();
    }

    std::vector<EncodedAudioFrame> encode(std::span<const float> interleaved,
                                          std::int64_t sampleTime) override {
        std::vector<EncodedAudioFrame> frames;
        for (EncodedAudioPacket& packet : encoder_.encode(interleaved, sampleTime)) {
            frames.push_back({std::move(packet.data), packet.pts});
        }
        return frames;
    }

  private:
    AacEncoder encoder_;
};

}  // namespace

std::unique_ptr<AudioEncoderSession> AacEncoderFactory::make(const AudioEncoderSettings& settings) {
    return std::make_unique<AacSession>(settings);
}

}  // namespace quelvo
