/*
 * Turns the packets of one sound track into timed stereo floats and hands them to a callback.
 * decodeAll reads the container and passes the track's packets to decode, which empties the
 * decoder after each send and gives its frames to convert for resampling and timing. placeInto is
 * a target such a callback can use. Decoder and resampler both keep samples between calls, so
 * packets must come in file order.
 */
#include "replays/SoundTrackDecoder.hpp"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cmath>
#include <vector>

#include "base/QuelvoError.hpp"

namespace quelvo {

// Only the pointer `failure` is kept, so its text must outlive the decoder.
SoundTrackDecoder::SoundTrackDecoder(const AVStream& track, const char* failure)
    : stream_(track.index), timeBase_(track.time_base), failure_(failure) {
    const AVCodec* codec = avcodec_find_decoder(track.codecpar->codec_id);
    decoder_.reset(codec ? avcodec_alloc_context3(codec) : nullptr);
    if (!decoder_ || !frame_ || avcodec_parameters_to_context(decoder_.get(), track.codecpar) < 0) {
        fail();
    }
    decoder_->pkt_timebase = track.time_base;
    decoder_->thread_count = 1;
    if (avcodec_open2(decoder_.get(), codec, nullptr) < 0) fail();
}

SoundTrackDecoder::~SoundTrackDecoder() {
    swr_free(&resampler_);
}

void SoundTrackDecoder::fail() const {
    throw QuelvoError(failure_);
}

void SoundTrackDecoder::decode(const AVPacket* packet, const Place& place) {
    // A refused packet is an error, a refused drain is not: a second drain gets AVERROR_EOF here
    // and again in the loop, which then returns.
    if (avcodec_send_packet(decoder_.get(), packet) < 0 && packet != nullptr) fail();
    for (;;) {
        const int status = avcodec_receive_frame(decoder_.get(), frame_.get());
        if (status == AVERROR(EAGAIN) || status == AVERROR_EOF) return;
        if (status < 0) fail();
        convert(*frame_, place);
        av_frame_unref(frame_.get());
    }
}

void SoundTrackDecoder::decodeAll(AVFormatContext& input, const Place& place,
                                  const char* readFailure) {
    PacketPtr packet(av_packet_alloc());
    if (!packet) throw std::bad_alloc();
    for (;;) {
        const int status = av_read_frame(&input, packet.get());
        if (status == AVERROR_EOF) break;
        if (status < 0) throw QuelvoError(readFailure);
        const bool ours = packet->stream_index == stream_;
        if (ours) decode(packet.get(), place);
        // av_read_frame hands out a new reference on each pass, so other tracks' packets are
        // released here too.
        av_packet_unref(packet.get());
    }
    decode(nullptr, place);
}

void SoundTrackDecoder::placeInto(std::vector<float>& sound, std::int64_t frame,
                                  std::span<const float> samples) {
    const std::int64_t frames = std::int64_t(sound.size() / 2);
    const std::int64_t skipped = std::max<std::int64_t>(0, -frame);
    // With 10 frames of sound and 8 samples placed at -3, 3 are skipped and min(8 - 3, 10 + 3 - 3)
    // = 5 are copied to the start. A count of zero or less means no overlap.
    const std::int64_t count = std::min<std::int64_t>(std::int64_t(samples.size() / 2) - skipped,
                                                      frames - frame - skipped);
    if (count <= 0) return;
    std::copy_n(samples.begin() + skipped * 2, count * 2, sound.begin() + (frame + skipped) * 2);
}

void SoundTrackDecoder::convert(const AVFrame& frame, const Place& place) {
    // Built once, from the first decoded frame, and kept so that samples held back from one buffer
    // come out with the next.
    if (resampler_ == nullptr) {
        AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
        if (swr_alloc_set_opts2(&resampler_, &stereo, AV_SAMPLE_FMT_FLT, rate,
                                const_cast<AVChannelLayout*>(&frame.ch_layout),
                                AVSampleFormat(frame.format), frame.sample_rate, 0, nullptr) < 0) {
            fail();
        }
        // Mono plays at its own level on both sides, not 3 dB down as a centre channel would.
        const double monoToBoth[2] = {1.0, 1.0};
        // The matrix only takes effect if set before swr_init.
        if (frame.ch_layout.nb_channels == 1 && swr_set_matrix(resampler_, monoToBoth, 1) < 0) {
            fail();
        }
        if (swr_init(resampler_) < 0) fail();
    }
    const std::int64_t pts = frame.best_effort_timestamp;
    // What the resampler still holds comes out first and belongs before this buffer's time.
    const std::int64_t heldBack = swr_get_delay(resampler_, rate);
    const int room = swr_get_out_samples(resampler_, frame.nb_samples);
    std::vector<float> converted(std::size_t(std::max(room, 0)) * 2);
    std::uint8_t* out[1] = {reinterpret_cast<std::uint8_t*>(converted.data())};
    const int count =
        swr_convert(resampler_, out, room, const_cast<const std::uint8_t**>(frame.extended_data),
                    frame.nb_samples);
    if (count < 0) fail();
    // A buffer without a time has still gone through the resampler, so the delay measured for the
    // next one stays right.
    if (pts == AV_NOPTS_VALUE || count == 0) return;
    const double seconds = double(pts) * av_q2d(timeBase_);
    if (!std::isfinite(seconds)) return;
    // A buffer at 1 s with 32 frames held back is placed at 48000 - 32 = 47968.
    place(std::llround(seconds * rate) - heldBack,
          std::span<const float>(converted.data(), std::size_t(count) * 2));
}

}  // namespace quelvo
