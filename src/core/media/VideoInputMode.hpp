#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quelvo {

// A media time as value / timescale seconds, the way frame durations are stated.
struct FrameDuration {
    std::int64_t value = 0;
    std::int32_t timescale = 0;

    double seconds() const { return static_cast<double>(value) / timescale; }
    double rate() const { return static_cast<double>(timescale) / value; }
    bool operator==(const FrameDuration&) const = default;
};

// A slot's capture format choice: the webcam's own format, or a capture card at exactly 1080p
// and a given rate.
enum class VideoInputMode { automatic, hd1080p60, hd1080p5994, hd1080p50, hd1080p30, hd1080p2997 };

inline constexpr std::array<VideoInputMode, 6> allVideoInputModes = {
    VideoInputMode::automatic, VideoInputMode::hd1080p60, VideoInputMode::hd1080p5994,
    VideoInputMode::hd1080p50, VideoInputMode::hd1080p30, VideoInputMode::hd1080p2997};

std::string_view rawValue(VideoInputMode mode);
std::string_view title(VideoInputMode mode);
std::optional<VideoInputMode> videoInputModeFromRaw(std::string_view raw);
// None for `automatic`: the device keeps its own rate.
std::optional<FrameDuration> frameDuration(VideoInputMode mode);

}  // namespace quelvo
