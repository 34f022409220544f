#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/EnumTable.hpp"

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

struct VideoInputModeRow {
    VideoInputMode value;
    std::string_view raw;
    std::string_view title;
    FrameDuration duration;
};

template <>
struct EnumRows<VideoInputMode> {
    static constexpr EnumTable table{std::array<VideoInputModeRow, 6>{{
        {VideoInputMode::automatic, "automatic", "Automatic — webcam", {0, 0}},
        {VideoInputMode::hd1080p60, "hd1080p60", "HDMI / SDI — 1080p60", {1, 60}},
        {VideoInputMode::hd1080p5994, "hd1080p5994", "HDMI / SDI — 1080p59.94", {1001, 60000}},
        {VideoInputMode::hd1080p50, "hd1080p50", "HDMI / SDI — 1080p50", {1, 50}},
        {VideoInputMode::hd1080p30, "hd1080p30", "HDMI / SDI — 1080p30", {1, 30}},
        {VideoInputMode::hd1080p2997, "hd1080p2997", "HDMI / SDI — 1080p29.97", {1001, 30000}},
    }}};
};

inline constexpr auto allVideoInputModes = EnumRows<VideoInputMode>::table.values();

inline std::optional<VideoInputMode> videoInputModeFromRaw(std::string_view raw) {
    return enumFromRaw<VideoInputMode>(raw);
}

// None for `automatic`: the device keeps its own rate.
std::optional<FrameDuration> frameDuration(VideoInputMode mode);

}  // namespace quelvo
