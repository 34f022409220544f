/*
 * Turns the publishing settings into what an encoder session is given, and decides when a change
 * needs a new session. makeOptions() builds the full set and takes its bit rate part from
 * bitrateOptions(), which also stands alone for live changes.
 */
#include "outputs/VideoEncoderSettings.hpp"

#include <cmath>

namespace quelvo {

std::string scalingModeValue(ScalingMode mode) {
    switch (mode) {
        case ScalingMode::normal:
            return "Normal";
        case ScalingMode::letterbox:
            return "Letterbox";
        case ScalingMode::cropSourceToCleanAperture:
            return "CropSourceToCleanAperture";
        case ScalingMode::trim:
            return "Trim";
    }
    return "Trim";
}

BitrateOptions VideoEncoderSettings::bitrateOptions() const {
    BitrateOptions options{bitRateMode, bitRate, std::nullopt};
    // Limits apply to average mode only, and a list that is not exactly two long is ignored.
    if (bitRateMode == BitRateMode::average && dataRateLimits && dataRateLimits->size() == 2) {
        // The default {0, 0} at 640000 bit/s gives 640000 / 8 * 1.5 = 120000 bytes per 1 second.
        const double bytes = (*dataRateLimits)[0];
        const double seconds = (*dataRateLimits)[1];
        // A 0 derives the limit from the bit rate: one and a half times it, per second.
        options.dataRateLimit =
            DataRateLimit{std::llround(bytes == 0 ? double(bitRate) * 0.125 * 1.5 : bytes),
                          seconds == 0 ? 1.0 : seconds};
    }
    return options;
}

VideoSessionOptions VideoEncoderSettings::makeOptions() const {
    const bool baseline = profileLevel.find("Baseline") != std::string::npos;
    VideoSessionOptions options;
    options.realTime = true;
    options.profileLevel = profileLevel;
    options.maxKeyFrameIntervalDuration = maxKeyFrameIntervalDuration;
    // An explicit setting wins; unset, reordering is on except for Baseline, which has no
    // B-frames.
    options.allowFrameReordering = allowFrameReordering.value_or(!baseline);
    options.scalingMode = scalingMode;
    options.bitrate = bitrateOptions();
    options.cabacEntropy = profileLevel.find("H264") != std::string::npos && !baseline;
    return options;
}

// The bit rate is not compared: a change of it alone keeps the session, as bitrateOptions() can
// carry it live.
bool VideoEncoderSettings::invalidateSession(const VideoEncoderSettings& previous) const {
    return videoSize != previous.videoSize ||
           maxKeyFrameIntervalDuration != previous.maxKeyFrameIntervalDuration ||
           scalingMode != previous.scalingMode ||
           allowFrameReordering != previous.allowFrameReordering ||
           bitRateMode != previous.bitRateMode || profileLevel != previous.profileLevel ||
           dataRateLimits != previous.dataRateLimits ||
           isLowLatencyRateControlEnabled != previous.isLowLatencyRateControlEnabled ||
           isHardwareAcceleratedEnabled != previous.isHardwareAcceleratedEnabled;
}

}  // namespace quelvo
