/*
 * Encodes interleaved float sound to AAC packets through libavcodec. encode() passes blocks
 * through the FIFO, which cuts them into frames of the encoder's size, and send() gives each frame
 * to the encoder and collects whatever packets are ready. One frame and one packet are allocated
 * at construction and reused by every send. flush() must come last, since it puts the encoder into
 * its draining state.
 */
#include "outputs/encoding/AacEncoder.hpp"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
}

#include "base/QuelvoError.hpp"

namespace quelvo {

namespace {

// The frame size of libavcodec's AAC encoder; the FIFO is made before the encoder is.
constexpr std::size_t aacFrameSize = 1024;

[[noreturn]] void refuse() {
    throw QuelvoError("Unsupported recording format");
}

}  // namespace

AacEncoder::AacEncoder(AacEncoderSettings settings)
    : settings_(settings), fifo_(aacFrameSize, std::size_t(settings.channels)) {
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_AAC);
    if (codec == nullptr) refuse();
    context_ = avcodec_alloc_context3(codec);
    frame_ = av_frame_alloc();
    packet_ = av_packet_alloc();
    if (context_ == nullptr || frame_ == nullptr || packet_ == nullptr) {
        // The destructor does not run when a constructor throws, so each failure from here on
        // frees by hand.
        release();
        refuse();
    }
    context_->sample_fmt = AV_SAMPLE_FMT_FLTP;
    context_->sample_rate = settings_.sampleRate;
    av_channel_layout_default(&context_->ch_layout, settings_.channels);
    context_->bit_rate = settings_.bitRate;
    context_->time_base = AVRational{1, settings_.sampleRate};
    context_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (avcodec_open2(context_, codec, nullptr) < 0 || context_->frame_size != int(aacFrameSize)) {
        release();
        refuse();
    }
    config_.assign(context_->extradata, context_->extradata + context_->extradata_size);

    frame_->format = AV_SAMPLE_FMT_FLTP;
    frame_->nb_samples = context_->frame_size;
    frame_->sample_rate = settings_.sampleRate;
    if (av_channel_layout_copy(&frame_->ch_layout, &context_->ch_layout) < 0 ||
        av_frame_get_buffer(frame_, 0) < 0) {
        release();
        refuse();
    }
}

AacEncoder::~AacEncoder() {
    release();
}

// Each call accepts null and nulls the pointer, so this works on a half-built encoder.
void AacEncoder::release() {
    av_packet_free(&packet_);
    av_frame_free(&frame_);
    avcodec_free_context(&context_);
}

std::int32_t AacEncoder::frameSize() const {
    return context_->frame_size;
}

std::int32_t AacEncoder::initialPadding() const {
    return context_->initial_padding;
}

std::vector<EncodedAudioPacket> AacEncoder::encode(std::span<const float> interleaved,
                                                   std::int64_t position) {
    std::vector<EncodedAudioPacket> packets;
    // From an empty FIFO, 1600 sample frames give one frame of 1024 and leave 576; the next 1600
    // make 2176, so two frames and 128 left.
    for (const auto& frame : fifo_.push(interleaved, position)) send(&frame, packets);
    return packets;
}

std::vector<EncodedAudioPacket> AacEncoder::flush() {
    std::vector<EncodedAudioPacket> packets;
    if (auto open = fifo_.flush()) send(&*open, packets);
    send(nullptr, packets);
    return packets;
}

void AacEncoder::send(const AudioFrame* frame, std::vector<EncodedAudioPacket>& packets) {
    int status = 0;
    if (frame != nullptr) {
        // The encoder may still hold a reference to the last frame's buffer; this gives the frame
        // a fresh one in that case.
        if (av_frame_make_writable(frame_) < 0) throw QuelvoError("Audio write failed");
        const std::size_t channels = std::size_t(settings_.channels);
        for (std::size_t c = 0; c < channels; ++c) {
            auto* plane = reinterpret_cast<float*>(frame_->extended_data[c]);
            for (std::size_t i = 0; i < aacFrameSize; ++i) {
                // Interleaved to planar: in stereo, sample frame 5 of channel 1 comes from index 5
                // * 2 + 1 = 11.
                plane[i] = frame->samples[i * channels + c];
            }
        }
        frame_->pts = frame->position;
        status = avcodec_send_frame(context_, frame_);
    } else {
        status = avcodec_send_frame(context_, nullptr);
    }
    if (status < 0) throw QuelvoError("Audio write failed");

    while ((status = avcodec_receive_packet(context_, packet_)) >= 0) {
        packets.push_back({std::vector<std::uint8_t>(packet_->data, packet_->data + packet_->size),
                           packet_->pts, packet_->duration});
        av_packet_unref(packet_);
    }
    // EAGAIN means the encoder wants more input and EOF that it is drained; both end the loop
    // normally.
    if (status != AVERROR(EAGAIN) && status != AVERROR_EOF) throw QuelvoError("Audio write failed");
}

}  // namespace quelvo
