#pragma once

#include <cstdint>
#include <limits>
#include <span>
#include <vector>

#include "media/AudioDelay.hpp"
#include "media/AudioLevel.hpp"
#include "media/AudioTimeline.hpp"

namespace quelvo {

// One microphone line of the program (the commentary or the ambient): its samples by host-clock
// time, its delay and gain, and the level of what it gave the mix since the last report. Used on
// the media executor only.
struct AudioInput {
    explicit AudioInput(float gainDB = 0, bool mutedFirst = false)
        : gain(gainDB), muted(mutedFirst) {}

    float gain;
    bool muted;
    AudioTimeline timeline;
    AudioDelay delay;
    double lastTime = -std::numeric_limits<double>::infinity();
    AudioLevel meter;

    // Samples without a usable time stamp cannot be placed on the program's clock.
    void take(std::span<const float> samples, double time);
    // Forgets the samples and the delayed ones: silence from here on.
    void clear();
    // One tick's samples from `frameTime` on, the test tone of `tick` instead when `testTone`,
    // delayed; the meter takes them at the line's gain.
    std::vector<float> render(double frameTime, bool testTone, std::int64_t tick);
};

}  // namespace quelvo
