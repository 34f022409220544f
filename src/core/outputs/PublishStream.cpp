#include "outputs/PublishStream.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <exception>

#include "base/QuelvoError.hpp"
#include "media/QuelvoFormat.hpp"

namespace quelvo {
namespace {

// FLV times are unsigned: anything before the stream's start (an encoder's priming) is 0.
std::uint32_t milliseconds(std::int64_t units, std::int64_t perSecond) {
    return std::uint32_t(
        std::max<std::int64_t>(0, std::llround(double(units) * 1000.0 / double(perSecond))));
}

// Encoding runs off the send loop, where no one could be told: a failure goes to the log.
template <typename Work>
void logFailure(PrivateTransportLog& log, Work work) {
    try {
        work();
    } catch (const std::exception& error) {
        log.write(TransportLogLevel::warning, fmt::format("Encoding failed: {}", error.what()));
    }
}

}  // namespace

PublishStream::PublishStream(std::shared_ptr<RtmpClient> client, VideoEncoderFactory& videoFactory,
                             AudioEncoderFactory& audioFactory, PrivateTransportLog& log)
    : client_(std::move(client)),
      audioFactory_(audioFactory),
      log_(log),
      video_(videoFactory, log),
      encodeQueue_("quelvo.publish.encode") {
    // The encoders it opens feed the viewers: ahead of ordinary work, their threads too.
    encodeQueue_.runAheadOfOrdinaryWork(ThreadPriority::Aim::niceLevel);
}

PublishStream::~PublishStream() = default;

VideoEncoderSettings PublishStream::videoSettings() const {
    std::lock_guard guard(lock_);
    return videoSettings_;
}

void PublishStream::setVideoSettings(VideoEncoderSettings settings) {
    if (settings.videoSize.width < 2 || settings.videoSize.height < 2 || settings.bitRate <= 0) {
        throw QuelvoError("Could not encode program video.");
    }
    std::lock_guard guard(lock_);
    videoSettings_ = std::move(settings);
}

AudioEncoderSettings PublishStream::audioSettings() const {
    std::lock_guard guard(lock_);
    return audioSettings_;
}

void PublishStream::setAudioSettings(AudioEncoderSettings settings) {
    if (settings.bitRate <= 0) throw QuelvoError("Could not encode program audio.");
    std::lock_guard guard(lock_);
    audioSettings_ = settings;
}

void PublishStream::append(ProgramPacket packet, std::int64_t presentationTick) {
    // The encoder takes the engine's conversion where there is one: a tick waiting for it
    // need not hold the program frame, four times its size, back from the frame pool.
    if (packet.i420) packet.video = nullptr;
    ++pending_;
    encodeQueue_.post([this, packet = std::move(packet), presentationTick] {
        logFailure(log_, [&] { encode(packet, presentationTick); });
        --pending_;
    });
}

void PublishStream::encode(const ProgramPacket& packet, std::int64_t presentationTick) {
    const VideoEncoderSettings wanted = videoSettings();
    if (!appliedVideo_ || *appliedVideo_ != wanted) {
        video_.setSettings(wanted);
        appliedVideo_ = wanted;
    }
    // The engine's conversion when it made one for the tick; else ours, off the send loop.
    const I420FrameRef picture = packet.i420 ? packet.i420 : I420Frame::fromBGRA(*packet.video);
    for (const EncodedVideoFrame& frame : video_.encode(*picture, presentationTick)) {
        sendVideo(frame);
    }
    sendAudio(packet.samples, presentationTick * QuelvoFormat::audioFramesPerTick);
}

void PublishStream::finish(std::function<void()> done) {
    encodeQueue_.post([self = shared_from_this(), done = std::move(done)] {
        logFailure(self->log_, [&] {
            for (const EncodedVideoFrame& frame : self->video_.flush()) self->sendVideo(frame);
            if (self->audio_) self->sendAudioFrames(self->audio_->flush());
        });
        // The attempt is over: nothing may steer the rate, nor reach what the run leaves behind.
        self->client_->setMonitor(nullptr);
        // The stream holds the client, and the client its network thread: both stay until the
        // client has finished, or the thread would stop with the answer still queued.
        self->client_->finish([self, done](Outcome<void>) { done(); });
    });
}

void PublishStream::sendVideo(const EncodedVideoFrame& frame) {
    if (std::optional<AvcParameterSets> sets = AvcParameterSets::find(frame.annexB);
        sets && sets != sentParameterSets_) {
        client_->sendVideo(milliseconds(frame.decodeTick, QuelvoFormat::fps),
                           FlvTags::avcSequenceHeader(sets->sps, sets->pps));
        sentParameterSets_ = std::move(sets);
    }
    // Nothing can be decoded before the first parameter sets.
    if (!sentParameterSets_) return;
    const std::uint32_t decodeTime = milliseconds(frame.decodeTick, QuelvoFormat::fps);
    const std::uint32_t presentationTime = milliseconds(frame.presentationTick, QuelvoFormat::fps);
    client_->sendVideo(decodeTime, FlvTags::avcFrame(frame.annexB, frame.keyFrame,
                                                     std::int32_t(presentationTime - decodeTime)));
}

void PublishStream::sendAudio(std::span<const float> samples, std::int64_t sampleTime) {
    if (!audio_) {
        audio_ = audioFactory_.make(audioSettings());
        audioHeaderSent_ = false;
    }
    sendAudioFrames(audio_->encode(samples, sampleTime));
}

void PublishStream::sendAudioFrames(const std::vector<EncodedAudioFrame>& frames) {
    for (const EncodedAudioFrame& frame : frames) {
        if (!audioHeaderSent_) {
            client_->sendAudio(milliseconds(frame.sampleTime, QuelvoFormat::sampleRate),
                               FlvTags::aacSequenceHeader(audio_->audioSpecificConfig()));
            audioHeaderSent_ = true;
        }
        client_->sendAudio(milliseconds(frame.sampleTime, QuelvoFormat::sampleRate),
                           FlvTags::aacFrame(frame.bytes));
    }
}

}  // namespace quelvo
