/*
 * Lets unique pointers own FFmpeg objects, so that they are released on every way out of a scope.
 */
#pragma once

#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

namespace quelvo {

// Owners of FFmpeg objects, each freed by its library's own call.
struct CodecContextDeleter {
    // FFmpeg takes the pointer's address in order to null it; here only the parameter is nulled.
    void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct PacketDeleter {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct FrameDeleter {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct ScalerDeleter {
    // Unlike the others, this call takes the pointer itself.
    void operator()(SwsContext* scaler) const { sws_freeContext(scaler); }
};
struct InputFormatDeleter {
    // Meant for contexts opened with avformat_open_input; it closes the input as well as freeing
    // the context.
    void operator()(AVFormatContext* format) const { avformat_close_input(&format); }
};

using CodecContextHandle = std::unique_ptr<AVCodecContext, CodecContextDeleter>;
using PacketHandle = std::unique_ptr<AVPacket, PacketDeleter>;
using FrameHandle = std::unique_ptr<AVFrame, FrameDeleter>;
using ScalerHandle = std::unique_ptr<SwsContext, ScalerDeleter>;
using InputFormatHandle = std::unique_ptr<AVFormatContext, InputFormatDeleter>;

}  // namespace quelvo
