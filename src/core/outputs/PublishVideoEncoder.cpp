/*
 * Keeps one video encoder session in step with changing settings. A change is either applied to
 * the live session or marks it for replacement, and the replacement is made only once a frame gets
 * past the interval check. Until then the old session stays in place, so a flush still reaches the
 * frames it holds.
 */
#include "outputs/PublishVideoEncoder.hpp"

#include <fmt/format.h>

#include <exception>
#include <utility>

#include "media/QuelvoFormat.hpp"

namespace quelvo {

PublishVideoEncoder::PublishVideoEncoder(VideoEncoderFactory& factory, PrivateTransportLog& log)
    : factory_(factory), log_(log), frameInterval_(settings_.frameInterval) {}

void PublishVideoEncoder::setSettings(VideoEncoderSettings settings) {
    const VideoEncoderSettings previous = std::exchange(settings_, std::move(settings));
    if (settings_.invalidateSession(previous)) {
        recreate_ = true;
        return;
    }
    const std::int32_t status = apply(previous);
    if (status == 0) return;
    log_.write(TransportLogLevel::warning,
               fmt::format("Live bitrate update failed; recreating encoder: {}", status));
    recreate_ = true;
}

std::int32_t PublishVideoEncoder::apply(const VideoEncoderSettings& previous) {
    // The bit rate goes first because it is the one change that can be refused. Returning early
    // then loses nothing: makeSession takes the frame interval and the expected frame rate from
    // settings_ again.
    if (settings_.bitRate != previous.bitRate) {
        log_.write(TransportLogLevel::info, fmt::format("bitRate change from {} to {}",
                                                        previous.bitRate, settings_.bitRate));
        if (session_) {
            const std::int32_t status = session_->applyBitrate(settings_.bitrateOptions());
            if (status != 0) return status;
        }
    }
    if (settings_.frameInterval != previous.frameInterval) frameInterval_ = settings_.frameInterval;
    if (settings_.expectedFrameRate != previous.expectedFrameRate && session_) {
        session_->setExpectedFrameRate(settings_.expectedFrameRate.value_or(0));
    }
    return 0;
}

bool PublishVideoEncoder::makeSession() {
    VideoSessionRequest request{std::int32_t(settings_.videoSize.width),
                                std::int32_t(settings_.videoSize.height),
                                settings_.format,
                                settings_.expectedFrameRate.value_or(double(QuelvoFormat::fps)),
                                settings_.isLowLatencyRateControlEnabled,
                                settings_.makeOptions()};
    try {
        // Held in a local until it is set up, so a throw here leaves the previous session in place
        // and recreate_ still set.
        std::unique_ptr<VideoEncoderSession> session = factory_.make(request);
        if (settings_.expectedFrameRate)
            session->setExpectedFrameRate(*settings_.expectedFrameRate);
        session_ = std::move(session);
        frameInterval_ = settings_.frameInterval;
        recreate_ = false;
        return true;
    } catch (const std::exception& error) {
        log_.write(TransportLogLevel::warning,
                   fmt::format("Could not make the video encoder session: {}", error.what()));
        return false;
    }
}

std::vector<EncodedVideoFrame> PublishVideoEncoder::encode(const I420Frame& picture,
                                                           std::int64_t presentationTick) {
    // With an interval of 2 seconds at 30 ticks a second, tick 59 after an encoded tick 0 is
    // skipped (1.97 s) and tick 60 is taken. The first frame, or an interval of 0, passes
    // unchecked.
    if (lastEncodedTick_ && frameInterval_ > 0 &&
        double(presentationTick - *lastEncodedTick_) / double(QuelvoFormat::fps) < frameInterval_) {
        return {};
    }
    if (recreate_ && !makeSession()) return {};
    // Set only once there is a session, so a frame skipped for want of one does not make the next
    // wait out the interval.
    lastEncodedTick_ = presentationTick;
    return session_->encode(picture, presentationTick);
}

std::vector<EncodedVideoFrame> PublishVideoEncoder::flush() {
    if (!session_) return {};
    return session_->flush();
}

}  // namespace quelvo
