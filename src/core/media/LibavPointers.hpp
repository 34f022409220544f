/*
 * Ties each FFmpeg object to a unique pointer whose deleter calls the matching release function,
 * so early returns and exceptions leak nothing.
 */
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

#include <memory>

namespace quelvo {

// FFmpeg's objects owned by unique pointers that free them with FFmpeg's own functions.
struct CodecContextDeleter {
    // The address is that of the by-value parameter, so FFmpeg nulls this copy only.
    void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct PacketDeleter {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct FrameDeleter {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct ScalerDeleter {
    // The scaler is passed directly, not by address.
    void operator()(SwsContext* scaler) const { sws_freeContext(scaler); }
};
struct InputDeleter {
    // Closes the opened input too, so it does not suit output contexts.
    void operator()(AVFormatContext* input) const { avformat_close_input(&input); }
};

using CodecContextPtr = std::unique_ptr<AVCodecContext, CodecContextDeleter>;
using PacketPtr = std::unique_ptr<AVPacket, PacketDeleter>;
using FramePtr = std::unique_ptr<AVFrame, FrameDeleter>;
using ScalerPtr = std::unique_ptr<SwsContext, ScalerDeleter>;
using InputPtr = std::unique_ptr<AVFormatContext, InputDeleter>;

}  // namespace quelvo
