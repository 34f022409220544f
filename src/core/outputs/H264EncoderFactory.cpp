/*
 * Turns a publishing request into libx264 settings and wraps the resulting encoder as a session.
 * The factory translates and checks the request first, so an unsupported one throws before any
 * encoder is made. The session then passes pictures through and rebuilds each packet as a frame
 * that can stand alone when it is a key frame.
 */
#include "outputs/H264EncoderFactory.hpp"

#include <cmath>
#include <regex>

#include "base/QuelvoError.hpp"

namespace quelvo {
namespace {

class H264Session final : public VideoEncoderSession {
  public:
    explicit H264Session(H264EncoderSettings settings) : encoder_(std::move(settings)) {}

    std::int32_t applyBitrate(const BitrateOptions& options) override {
        // The encoder's own result code is returned unchanged for the caller to judge.
        return encoder_.changeBitRate(options.bitRate, options.dataRateLimit);
    }
    // libx264 keeps the frame rate it was made with; the hint has nothing to change.
    void setExpectedFrameRate(double) override {}

    std::vector<EncodedVideoFrame> encode(const I420Frame& picture,
                                          std::int64_t presentationTick) override {
        return framesOf(encoder_.encode(picture, presentationTick));
    }
    std::vector<EncodedVideoFrame> flush() override { return framesOf(encoder_.flush()); }

  private:
    std::vector<EncodedVideoFrame> framesOf(std::vector<EncodedVideoPacket> packets) const {
        std::vector<EncodedVideoFrame> frames;
        for (EncodedVideoPacket& packet : packets) {
            EncodedVideoFrame frame{{}, packet.pts, packet.dts, packet.keyFrame};
            // The parameter sets must stand before the picture data, because a decoder joining at
            // this frame needs them first. Other frames carry their packet's bytes alone.
            if (packet.keyFrame) frame.annexB = encoder_.parameterSets();
            frame.annexB.insert(frame.annexB.end(), packet.data.begin(), packet.data.end());
            frames.push_back(std::move(frame));
        }
        return frames;
    }

    H264Encoder encoder_;
};

}  // namespace

H264EncoderSettings H264EncoderFactory::encoderSettings(const VideoSessionRequest& request) {
    if (request.format != VideoFormat::h264) throw QuelvoError("Could not encode program video.");
    H264EncoderSettings settings;
    settings.width = request.width;
    settings.height = request.height;
    // Rounds to whole frames, so 29.97 becomes 30; a rate of zero or less also counts as 30.
    settings.fps = std::int32_t(std::lround(request.frameRate > 0 ? request.frameRate : 30));
    settings.bitRate = request.options.bitrate.bitRate;
    // Converts seconds to frames: 2 seconds at 30 fps give 60. The lower bound of 1 covers a
    // duration of zero, which makes every picture a key frame.
    settings.keyFrameInterval =
        std::max(1, request.options.maxKeyFrameIntervalDuration * settings.fps);
    settings.allowFrameReordering = request.options.allowFrameReordering;
    settings.dataRateLimit = request.options.bitrate.dataRateLimit;
    // A live stream cannot wait for the encoder: every picture goes out with its own tick.
    if (request.options.realTime) settings.delay = H264Delay::none;
    // "H264_Baseline_3_1", "H264_Main_AutoLevel", "H264_High_4_1"
    static const std::regex profileLevel("H264_(Baseline|Main|High)_(AutoLevel|(\\d)_(\\d))");
    std::smatch parts;
    // The whole text must match, so an unknown profile or trailing characters are refused rather
    // than replaced by a default.
    if (!std::regex_match(request.options.profileLevel, parts, profileLevel)) {
        throw QuelvoError("Could not encode program video.");
    }
    settings.profile = parts[1] == "Baseline" ? H264Profile::baseline
                       : parts[1] == "Main"   ? H264Profile::main
                                              : H264Profile::high;
    // The level is ten times the major digit plus the minor: "3_1" gives 3 * 10 + 1 = 31. With
    // "AutoLevel" the digit groups stay unmatched and the settings keep their default level.
    if (parts[3].matched) settings.level = std::stoi(parts[3]) * 10 + std::stoi(parts[4]);
    return settings;
}

std::unique_ptr<VideoEncoderSession> H264EncoderFactory::make(const VideoSessionRequest& request) {
    return std::make_unique<H264Session>(encoderSettings(request));
}

}  // namespace quelvo
