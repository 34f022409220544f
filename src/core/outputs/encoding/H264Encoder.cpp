/*
 * Turns I420 pictures into H.264 packets through libx264. The constructor maps the settings onto
 * x264's parameters, opens the encoder and keeps its parameter sets apart from the picture data.
 * After that, encode() feeds one picture at a time and flush() drains what x264 still holds, both
 * handing x264's output to collect(). The packets therefore lag behind the pictures, and the end
 * of a recording is complete only once flush() has run. changeBitRate() alters the open encoder
 * and settings_ together, using the same applyRate() as the constructor.
 */
#include "outputs/encoding/H264Encoder.hpp"

#include <x264.h>

#include <cmath>

#include "base/QuelvoError.hpp"
#include "platform/LargeBlocks.hpp"

namespace quelvo {

const char* profileName(H264Profile profile) {
    switch (profile) {
        case H264Profile::baseline:
            return "baseline";
        case H264Profile::main:
            return "main";
        case H264Profile::high:
            return "high";
    }
    // Reached only by a value outside the enumerators.
    return "high";
}

namespace {

// x264 takes rates and buffer sizes in units of 1000 bits, so 4,000,000 becomes 4000.
int kilobits(std::int64_t bits) {
    return int(std::llround(double(bits) / 1000.0));
}

// Average bit rate, with the limit expressed as x264's rate buffer: the buffer holds one whole
// window and refills at the window's mean rate. A limit of 1,000,000 bytes in 2 seconds gives a
// buffer of 8000 kbit and a maximum of 4000 kbit/s.
void applyRate(x264_param_t& param, std::int64_t bitRate,
               const std::optional<DataRateLimit>& limit) {
    param.rc.i_rc_method = X264_RC_ABR;
    param.rc.i_bitrate = kilobits(bitRate);
    if (limit && limit->bytes > 0 && limit->seconds > 0) {
        param.rc.i_vbv_buffer_size = kilobits(limit->bytes * 8);
        param.rc.i_vbv_max_bitrate =
            int(std::llround(double(limit->bytes) * 8.0 / limit->seconds / 1000.0));
    } else {
        // Zero in both fields turns the buffer off, leaving a plain average.
        param.rc.i_vbv_buffer_size = 0;
        param.rc.i_vbv_max_bitrate = 0;
    }
}

void applyDelay(x264_param_t& param, const H264EncoderSettings& settings) {
    param.i_threads = settings.threads;
    // Without delay, the zerolatency tune has already set the lookahead to zero, and writing
    // settings.lookahead here would bring the delay back.
    if (settings.delay == H264Delay::bounded) {
        param.rc.i_lookahead = settings.lookahead;
        // Drops the extra pictures that a threaded lookahead would buffer on top of i_lookahead.
        param.i_sync_lookahead = 0;
    }
}

[[noreturn]] void refuse() {
    throw QuelvoError("Unsupported recording format");
}

// x264 lays the NAL units of one picture out back to back.
void collect(int bytes, const x264_nal_t* nals, const x264_picture_t& picture,
             std::vector<EncodedVideoPacket>& packets) {
    // Negative is an encoder error; zero means that x264 took the picture but has no packet ready
    // yet.
    if (bytes < 0) throw QuelvoError("Video write failed");
    if (bytes == 0) return;
    EncodedVideoPacket packet;
    packet.data.assign(nals->p_payload, nals->p_payload + bytes);
    // The stamps come from the picture x264 gives out, which may be an earlier one than the
    // picture just passed in.
    packet.pts = picture.i_pts;
    packet.dts = picture.i_dts;
    packet.keyFrame = picture.b_keyframe != 0;
    packets.push_back(std::move(packet));
}

}  // namespace

H264Encoder::H264Encoder(H264EncoderSettings settings) : settings_(std::move(settings)) {
    keepPagesSmall();
    x264_param_t param;
    const char* tune = settings_.delay == H264Delay::none ? "zerolatency" : nullptr;
    // Fills the whole structure, so each setting of our own must come after it. An unknown preset
    // name fails here.
    if (x264_param_default_preset(&param, settings_.preset.c_str(), tune) < 0) refuse();
    applyDelay(param, settings_);
    param.i_log_level = X264_LOG_NONE;
    param.i_csp = X264_CSP_I420;
    param.i_width = settings_.width;
    param.i_height = settings_.height;
    param.i_fps_num = std::uint32_t(settings_.fps);
    param.i_fps_den = 1;
    // One time unit is one frame: at 30 fps a pts of 45 means 1.5 seconds.
    param.i_timebase_num = 1;
    param.i_timebase_den = std::uint32_t(settings_.fps);
    // The program's ticks come at a constant rate; a dropped tick is a gap, not a rate change.
    param.b_vfr_input = 0;
    param.i_keyint_max = settings_.keyFrameInterval;
    // When reordering is allowed, the preset's own number of B-frames stands.
    if (!settings_.allowFrameReordering) param.i_bframe = 0;
    // The colours libyuv's conversion produces.
    param.vui.i_colorprim = 6;
    param.vui.i_transfer = 6;
    param.vui.i_colmatrix = 6;
    param.vui.b_fullrange = 0;
    // Parameter sets go into the container's header, not before every key frame.
    param.b_repeat_headers = 0;
    param.b_annexb = 1;
    applyRate(param, settings_.bitRate, settings_.dataRateLimit);
    // Applied after the preset and the settings above, because it switches off what the profile
    // forbids, such as B-frames and CABAC in baseline.
    if (x264_param_apply_profile(&param, profileName(settings_.profile)) < 0) refuse();
    if (settings_.level) param.i_level_idc = *settings_.level;

    encoder_ = x264_encoder_open(&param);
    if (encoder_ == nullptr) refuse();

    x264_nal_t* nals = nullptr;
    int count = 0;
    if (x264_encoder_headers(encoder_, &nals, &count) < 0) {
        // The destructor does not run when a constructor throws, so the encoder is closed by hand.
        x264_encoder_close(encoder_);
        refuse();
    }
    for (int i = 0; i < count; ++i) {
        // x264 also returns an SEI unit among its headers, which is left out. The payloads kept
        // include their start codes.
        if (nals[i].i_type == NAL_SPS || nals[i].i_type == NAL_PPS) {
            parameterSets_.insert(parameterSets_.end(), nals[i].p_payload,
                                  nals[i].p_payload + nals[i].i_payload);
        }
    }
}

H264Encoder::~H264Encoder() {
    if (encoder_ != nullptr) x264_encoder_close(encoder_);
}

std::vector<EncodedVideoPacket> H264Encoder::encode(const I420Frame& picture, std::int64_t pts) {
    // x264 reads as many rows and columns as it was opened for, so a picture of another size would
    // be read out of bounds or skewed.
    if (picture.width() != settings_.width || picture.height() != settings_.height) {
        throw QuelvoError("Video write failed");
    }
    x264_picture_t in;
    x264_picture_init(&in);
    in.img.i_csp = X264_CSP_I420;
    in.img.i_plane = 3;
    // x264 only reads the planes.
    in.img.plane[0] = const_cast<std::uint8_t*>(picture.y().data());
    in.img.plane[1] = const_cast<std::uint8_t*>(picture.u().data());
    in.img.plane[2] = const_cast<std::uint8_t*>(picture.v().data());
    // The strides equal the plane widths, so rows must follow each other without padding.
    in.img.i_stride[0] = picture.width();
    in.img.i_stride[1] = picture.chromaWidth();
    in.img.i_stride[2] = picture.chromaWidth();
    in.i_pts = pts;

    x264_picture_t out;
    x264_nal_t* nals = nullptr;
    int count = 0;
    std::vector<EncodedVideoPacket> packets;
    const int bytes = x264_encoder_encode(encoder_, &nals, &count, &in, &out);
    collect(bytes, nals, out, packets);
    return packets;
}

std::vector<EncodedVideoPacket> H264Encoder::flush() {
    std::vector<EncodedVideoPacket> packets;
    // A null picture asks for delayed output. One call may still yield no packet, so the loop goes
    // by the number of pictures held, not by the bytes returned.
    while (x264_encoder_delayed_frames(encoder_) > 0) {
        x264_picture_t out;
        x264_nal_t* nals = nullptr;
        int count = 0;
        const int bytes = x264_encoder_encode(encoder_, &nals, &count, nullptr, &out);
        collect(bytes, nals, out, packets);
    }
    return packets;
}

int H264Encoder::changeBitRate(std::int64_t bitRate, std::optional<DataRateLimit> dataRateLimit) {
    x264_param_t param;
    // Starts from the running configuration, so that only the rate fields differ in the
    // reconfiguration.
    x264_encoder_parameters(encoder_, &param);
    // x264 changes the rate only between two rate-limited configurations; otherwise it takes
    // the call and silently keeps the old rate.
    const bool limited = param.rc.i_vbv_max_bitrate > 0 && param.rc.i_vbv_buffer_size > 0;
    if (!limited || !dataRateLimit || dataRateLimit->bytes <= 0) return -1;
    applyRate(param, bitRate, dataRateLimit);
    const int status = x264_encoder_reconfig(encoder_, &param);
    if (status < 0) return status;
    // Recorded only after x264 has accepted, so a refused change leaves settings() as it was.
    settings_.bitRate = bitRate;
    settings_.dataRateLimit = dataRateLimit;
    return 0;
}

}  // namespace quelvo
