/*
 * Computes each sample from its absolute index, so consecutive ticks join smoothly without any
 * state kept between calls.
 */
#include "media/TestTone.hpp"

#include <cmath>
#include <numbers>

#include "media/QuelvoFormat.hpp"

namespace quelvo {

void TestTone::fill(std::span<float> samples, std::int64_t tick) {
    const std::int64_t frames = static_cast<std::int64_t>(samples.size() / 2);
    for (std::int64_t k = 0; k < frames; ++k) {
        const std::int64_t n = tick * QuelvoFormat::audioFramesPerTick + k;
        float value = 0.0f;
        // A negative n (never rendered) still lands inside 0...47999.
        const std::int64_t phase =
            ((n % QuelvoFormat::sampleRate) + QuelvoFormat::sampleRate) % QuelvoFormat::sampleRate;
        // 4800 of 48000 samples sound, which is ticks 0 to 2 of every 30. That spans 880 * 0.1 =
        // 88 whole cycles, so the beep stops near a zero crossing.
        if (phase <= 4799) {
            const double wave = std::sin(2.0 * double(n) * std::numbers::pi * 880.0 /
                                         double(QuelvoFormat::sampleRate));
            value = static_cast<float>(wave) * 0.18f;
        }
        samples[std::size_t(k) * 2] = value;
        samples[std::size_t(k) * 2 + 1] = value;
    }
}

}  // namespace quelvo
