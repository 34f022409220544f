#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "outputs/encoding/H264Encoder.hpp"

namespace quelvo {

enum class ScalingMode { normal, letterbox, cropSourceToCleanAperture, trim };
enum class BitRateMode { average, constant, variable };
enum class VideoFormat { h264, hevc };

// The name of a scaling mode as the encoder's scaler takes it ("Trim").
std::string scalingModeValue(ScalingMode mode);

struct VideoSize {
    double width = 0;
    double height = 0;
    friend bool operator==(const VideoSize&, const VideoSize&) = default;
};

// The properties that carry the bit rate, for a new session and for every live change.
struct BitrateOptions {
    BitRateMode mode = BitRateMode::average;
    std::int64_t bitRate = 0;
    std::optional<DataRateLimit> dataRateLimit;
    friend bool operator==(const BitrateOptions&, const BitrateOptions&) = default;
};

// Everything applied to a new encoder session at once.
struct VideoSessionOptions {
    bool realTime = true;
    std::string profileLevel;
    std::int32_t maxKeyFrameIntervalDuration = 0;
    bool allowFrameReordering = false;
    ScalingMode scalingMode = ScalingMode::trim;
    BitrateOptions bitrate;
    // Only H.264 profiles above Baseline.
    bool cabacEntropy = false;
    friend bool operator==(const VideoSessionOptions&, const VideoSessionOptions&) = default;
};

// How the publishing client's video encoder is configured. `isHardwareAcceleratedEnabled` still
// defines the session but selects nothing: encoding is always software H.264 here.
struct VideoEncoderSettings {
    static constexpr const char* baseline31 = "H264_Baseline_3_1";

    VideoSize videoSize{854, 480};
    std::int64_t bitRate = 640'000;
    std::string profileLevel = baseline31;
    ScalingMode scalingMode = ScalingMode::trim;
    BitRateMode bitRateMode = BitRateMode::average;
    std::int32_t maxKeyFrameIntervalDuration = 2;
    std::optional<bool> allowFrameReordering;
    std::optional<std::vector<double>> dataRateLimits = std::vector<double>{0, 0};
    bool isLowLatencyRateControlEnabled = false;
    bool isHardwareAcceleratedEnabled = true;
    double frameInterval = 0;
    std::optional<double> expectedFrameRate;
    VideoFormat format = VideoFormat::h264;

    friend bool operator==(const VideoEncoderSettings&, const VideoEncoderSettings&) = default;

    BitrateOptions bitrateOptions() const;
    VideoSessionOptions makeOptions() const;
    // Whether going from `previous` to these settings needs a new session.
    bool invalidateSession(const VideoEncoderSettings& previous) const;
};

}  // namespace quelvo
