/*
 * Maps input modes to their raw names and operator titles through one table, and raw names back to
 * modes.
 */
#include "engine/VideoInputMode.hpp"

namespace quelvo {

namespace {

struct ModeText {
    VideoInputMode mode;
    const char* raw;
    const char* title;
};

// Rows must follow the enum's order, because textOf uses the mode's number as the index: hd1080p50
// is 3 and reads the fourth row.
constexpr std::array<ModeText, 6> texts{{
    {VideoInputMode::automatic, "automatic", "Automatic — webcam"},
    {VideoInputMode::hd1080p60, "hd1080p60", "HDMI / SDI — 1080p60"},
    {VideoInputMode::hd1080p5994, "hd1080p5994", "HDMI / SDI — 1080p59.94"},
    {VideoInputMode::hd1080p50, "hd1080p50", "HDMI / SDI — 1080p50"},
    {VideoInputMode::hd1080p30, "hd1080p30", "HDMI / SDI — 1080p30"},
    {VideoInputMode::hd1080p2997, "hd1080p2997", "HDMI / SDI — 1080p29.97"},
}};

const ModeText& textOf(VideoInputMode mode) {
    return texts[static_cast<std::size_t>(mode)];
}

}  // namespace

std::string VideoInputModes::rawValue(VideoInputMode mode) {
    return textOf(mode).raw;
}

std::string VideoInputModes::title(VideoInputMode mode) {
    return textOf(mode).title;
}

// The match is exact and case-sensitive: "hd1080p60" is found, "HD1080P60" gives no mode.
std::optional<VideoInputMode> VideoInputModes::fromRawValue(std::string_view raw) {
    for (const ModeText& text : texts) {
        if (raw == text.raw) return text.mode;
    }
    return std::nullopt;
}

}  // namespace quelvo
