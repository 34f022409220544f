#include "media/VideoInputMode.hpp"

#include "base/EnumTable.hpp"

namespace quelvo {
namespace {

struct ModeRow {
    VideoInputMode value;
    std::string_view raw;
    std::string_view title;
    FrameDuration duration;
};

constexpr EnumTable rows(std::array<ModeRow, 6>{{
    {VideoInputMode::automatic, "automatic", "Automatic — webcam", {0, 0}},
    {VideoInputMode::hd1080p60, "hd1080p60", "HDMI / SDI — 1080p60", {1, 60}},
    {VideoInputMode::hd1080p5994, "hd1080p5994", "HDMI / SDI — 1080p59.94", {1001, 60000}},
    {VideoInputMode::hd1080p50, "hd1080p50", "HDMI / SDI — 1080p50", {1, 50}},
    {VideoInputMode::hd1080p30, "hd1080p30", "HDMI / SDI — 1080p30", {1, 30}},
    {VideoInputMode::hd1080p2997, "hd1080p2997", "HDMI / SDI — 1080p29.97", {1001, 30000}},
}});
static_assert(rows.lists(allVideoInputModes));

}  // namespace

std::string_view rawValue(VideoInputMode mode) {
    return rows[mode].raw;
}

std::string_view title(VideoInputMode mode) {
    return rows[mode].title;
}

std::optional<VideoInputMode> videoInputModeFromRaw(std::string_view raw) {
    return rows.parse(raw);
}

std::optional<FrameDuration> frameDuration(VideoInputMode mode) {
    if (mode == VideoInputMode::automatic) return std::nullopt;
    return rows[mode].duration;
}

}  // namespace quelvo
