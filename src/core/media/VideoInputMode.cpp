#include "media/VideoInputMode.hpp"

namespace quelvo {
namespace {

struct ModeRow {
    VideoInputMode mode;
    std::string_view raw;
    std::string_view title;
    FrameDuration duration;
};

constexpr std::array<ModeRow, 6> rows = {{
    {VideoInputMode::automatic, "automatic", "Automatic — webcam", {0, 0}},
    {VideoInputMode::hd1080p60, "hd1080p60", "HDMI / SDI — 1080p60", {1, 60}},
    {VideoInputMode::hd1080p5994, "hd1080p5994", "HDMI / SDI — 1080p59.94", {1001, 60000}},
    {VideoInputMode::hd1080p50, "hd1080p50", "HDMI / SDI — 1080p50", {1, 50}},
    {VideoInputMode::hd1080p30, "hd1080p30", "HDMI / SDI — 1080p30", {1, 30}},
    {VideoInputMode::hd1080p2997, "hd1080p2997", "HDMI / SDI — 1080p29.97", {1001, 30000}},
}};

const ModeRow& row(VideoInputMode mode) {
    return rows[static_cast<std::size_t>(mode)];
}

}  // namespace

std::string_view rawValue(VideoInputMode mode) {
    return row(mode).raw;
}

std::string_view title(VideoInputMode mode) {
    return row(mode).title;
}

std::optional<VideoInputMode> videoInputModeFromRaw(std::string_view raw) {
    for (const auto& candidate : rows) {
        if (candidate.raw == raw) return candidate.mode;
    }
    return std::nullopt;
}

std::optional<FrameDuration> frameDuration(VideoInputMode mode) {
    if (mode == VideoInputMode::automatic) return std::nullopt;
    return row(mode).duration;
}

}  // namespace quelvo
