#pragma once

#include "outputs/VideoEncoderSession.hpp"

namespace quelvo {

// Publishing sessions over libx264. Software encoding serves every request: a hardware encoder
// is neither required nor looked for. Key frames come every `maxKeyFrameIntervalDuration`
// seconds at the session's frame rate, and every key frame carries the parameter sets, so a
// stream can start or restart at any of them.
class H264EncoderFactory final : public VideoEncoderFactory {
  public:
    std::unique_ptr<VideoEncoderSession> make(const VideoSessionRequest& request) override;

    // The libx264 settings a request stands for; throws QuelvoError for an HEVC request or a
    // profile it does not know.
    static H264EncoderSettings encoderSettings(const VideoSessionRequest& request);
};

}  // namespace quelvo
