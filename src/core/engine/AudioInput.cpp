/*
 * Places samples on the host clock as they arrive and hands them out a tick at a time, delayed,
 * then gained and metered.
 */
#include "engine/AudioInput.hpp"

#include <cmath>

#include "media/AudioGain.hpp"
#include "media/QuelvoFormat.hpp"
#include "media/TestTone.hpp"

namespace quelvo {

void AudioInput::take(std::span<const float> samples, double time) {
    if (!std::isfinite(time)) return;
    lastTime = time;
    timeline.enqueue(samples, time);
}

void AudioInput::clear() {
    timeline.clear();
    delay.clear();
    lastTime = -std::numeric_limits<double>::infinity();
}

std::vector<float> AudioInput::render(double frameTime, bool testTone, std::int64_t tick) {
    std::vector<float> samples = timeline.render(frameTime, QuelvoFormat::audioFramesPerTick);
    if (testTone) TestTone::fill(samples, tick);
    delay.process(samples);
    // The gain follows the delay, so a new gain or mute also reaches samples already waiting
    // there.
    meter.fold(AudioGain::apply(samples, gain, muted));
    return samples;
}

}  // namespace quelvo
