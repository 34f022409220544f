/*
 * Looks up a mode's frame duration, giving nullopt instead of the automatic row's 0/0.
 */
#include "media/VideoInputMode.hpp"

namespace quelvo {

std::optional<FrameDuration> frameDuration(VideoInputMode mode) {
    if (mode == VideoInputMode::automatic) return std::nullopt;
    return EnumRows<VideoInputMode>::table[mode].duration;
}

}  // namespace quelvo
