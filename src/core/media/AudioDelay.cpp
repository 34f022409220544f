#include "media/AudioDelay.hpp"

#include <algorithm>
#include <utility>

namespace quelvo {

void AudioDelay::set(std::int64_t milliseconds) {
    const std::int64_t clamped = std::clamp<std::int64_t>(milliseconds, 0, maximumMilliseconds);
    if (clamped == milliseconds_) return;
    milliseconds_ = clamped;
    clear();
}

void AudioDelay::clear() {
    ring_.assign(static_cast<std::size_t>(milliseconds_ * floatsPerMillisecond), 0.0f);
    cursor_ = 0;
}

void AudioDelay::process(std::span<float> samples) {
    if (ring_.empty()) return;
    for (float& sample : samples) {
        std::swap(sample, ring_[cursor_]);
        if (++cursor_ == ring_.size()) cursor_ = 0;
    }
}

}  // namespace quelvo
