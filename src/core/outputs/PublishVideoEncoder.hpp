#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "outputs/PrivateTransportLog.hpp"
#include "outputs/VideoEncoderSession.hpp"
#include "outputs/VideoEncoderSettings.hpp"

namespace quelvo {

// The publishing client's video encoder: its settings, and the session made from them. A change
// of a session-defining field, or a live bit-rate change the session refuses, re-creates the
// session on the next frame; a session that cannot be made skips that frame and is tried again
// with the next one. Used on one thread (the stream's encode queue).
class PublishVideoEncoder {
  public:
    PublishVideoEncoder(VideoEncoderFactory& factory, PrivateTransportLog& log);

    const VideoEncoderSettings& settings() const { return settings_; }
    void setSettings(VideoEncoderSettings settings);

    // Encodes one tick's frame, unless it comes sooner than the frame interval after the last.
    std::vector<EncodedVideoFrame> encode(const I420Frame& picture, std::int64_t presentationTick);
    // The session's held frames, at the end of the stream.
    std::vector<EncodedVideoFrame> flush();

    bool hasSession() const { return session_ != nullptr; }
    bool recreationPending() const { return recreate_; }

  private:
    // The live part of a change; 0, or the status of the refused bit-rate change.
    std::int32_t apply(const VideoEncoderSettings& previous);
    bool makeSession();

    VideoEncoderFactory& factory_;
    PrivateTransportLog& log_;
    VideoEncoderSettings settings_;
    std::unique_ptr<VideoEncoderSession> session_;
    bool recreate_ = true;
    double frameInterval_ = 0;
    std::optional<std::int64_t> lastEncodedTick_;
};

}  // namespace quelvo
