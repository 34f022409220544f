#pragma once

#include <cstdint>

namespace quelvo {

// The fixed format of the program: 1280x720 frames at 30 ticks per second, 48 kHz interleaved
// stereo float audio, one tick of audio being 1600 sample frames (3200 floats).
namespace QuelvoFormat {
inline constexpr std::int64_t width = 1280;
inline constexpr std::int64_t height = 720;
inline constexpr std::int64_t fps = 30;
inline constexpr std::int64_t sampleRate = 48000;
inline constexpr std::int64_t channels = 2;
inline constexpr std::int64_t audioFramesPerTick = sampleRate / fps;
inline constexpr std::int64_t samplesPerTick = audioFramesPerTick * channels;
}  // namespace QuelvoFormat

}  // namespace quelvo
