#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace quelvo {

// A slot's capture format: the device's own, or a capture card at exactly 1080p and a rate.
enum class VideoInputMode { automatic, hd1080p60, hd1080p5994, hd1080p50, hd1080p30, hd1080p2997 };

namespace VideoInputModes {

inline constexpr std::array<VideoInputMode, 6> allCases{
    VideoInputMode::automatic, VideoInputMode::hd1080p60, VideoInputMode::hd1080p5994,
    VideoInputMode::hd1080p50, VideoInputMode::hd1080p30, VideoInputMode::hd1080p2997};

std::string rawValue(VideoInputMode mode);
std::optional<VideoInputMode> fromRawValue(std::string_view raw);
std::string title(VideoInputMode mode);

}  // namespace VideoInputModes

}  // namespace quelvo
