#pragma once

#include "outputs/AudioEncoderSession.hpp"

namespace quelvo {

// Publishing audio over libavcodec's AAC-LC at 48 kHz stereo.
class AacEncoderFactory final : public AudioEncoderFactory {
  public:
    std::unique_ptr<AudioEncoderSession> make(const AudioEncoderSettings& settings) override;
};

}  // namespace quelvo
