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
    // In runs up to the ring's end rather than sample by sample, so each run is one plain swap.
    for (std::size_t done = 0; done < samples.size();) {
        const std::size_t run = std::min(samples.size() - done, ring_.size() - cursor_);
        const auto from = samples.begin() + std::ptrdiff_t(done);
        std::swap_ranges(from, from + std::ptrdiff_t(run), ring_.begin() + std::ptrdiff_t(cursor_));
        done += run;
        cursor_ += run;
        if (cursor_ == ring_.size()) cursor_ = 0;
    }
}

}  // namespace quelvo
