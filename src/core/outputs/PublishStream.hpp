#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "outputs/AudioEncoderSession.hpp"
#include "outputs/MonitorStrategy.hpp"
#include "outputs/PrivateTransportLog.hpp"
#include "outputs/ProgramPublishing.hpp"
#include "outputs/PublishVideoEncoder.hpp"
#include "outputs/rtmp/FlvTags.hpp"
#include "outputs/rtmp/RtmpClient.hpp"
#include "platform/SerialQueue.hpp"

namespace quelvo {

// The stream of one connection: it encodes each tick on a queue of its own, off the send loop,
// and hands the FLV tags to the client. Settings may be read and written from any thread; a
// write takes effect from the next frame encoded.
class PublishStream final : public VideoSettingsTarget,
                            public std::enable_shared_from_this<PublishStream> {
  public:
    // More ticks waiting for the encoder than this is a backlog the publisher reconnects on.
    static constexpr std::int64_t encodeBacklogLimit = 15;

    PublishStream(std::shared_ptr<RtmpClient> client, VideoEncoderFactory& videoFactory,
                  AudioEncoderFactory& audioFactory, PrivateTransportLog& log);
    // Drops ticks still waiting for the encoder.
    ~PublishStream() override;

    VideoEncoderSettings videoSettings() const override;
    // Throws QuelvoError for settings no encoder can take (no size, no bit rate).
    void setVideoSettings(VideoEncoderSettings settings) override;
    AudioEncoderSettings audioSettings() const;
    void setAudioSettings(AudioEncoderSettings settings);

    // Queues the tick for encoding at presentation tick `presentationTick` (1/30 s).
    void append(ProgramPacket packet, std::int64_t presentationTick);
    std::int64_t pendingTicks() const { return pending_.load(); }
    // After the ticks already appended: what the encoders still hold goes out, then the client
    // finishes the connection. `done` is called on the client's thread; the stream keeps itself
    // alive until then.
    void finish(std::function<void()> done);

  private:
    void encode(const ProgramPacket& packet, std::int64_t presentationTick);
    void sendVideo(const EncodedVideoFrame& frame);
    void sendAudio(std::span<const float> samples, std::int64_t sampleTime);
    void sendAudioFrames(const std::vector<EncodedAudioFrame>& frames);

    std::shared_ptr<RtmpClient> client_;
    AudioEncoderFactory& audioFactory_;
    PrivateTransportLog& log_;
    mutable std::mutex lock_;
    VideoEncoderSettings videoSettings_;
    AudioEncoderSettings audioSettings_;
    std::atomic<std::int64_t> pending_{0};

    // Used only on the encode queue.
    PublishVideoEncoder video_;
    std::optional<VideoEncoderSettings> appliedVideo_;
    std::unique_ptr<AudioEncoderSession> audio_;
    std::optional<AvcParameterSets> sentParameterSets_;
    bool audioHeaderSent_ = false;

    // Last, so that it stops before what its work uses goes away.
    SerialQueue encodeQueue_;
};

}  // namespace quelvo
