/*
 * Formats audio levels, gains and delays as display text; each function depends only on its
 * argument.
 */
#include "model/presentation/AudioReadout.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace quelvo {

AudioReadout::Level AudioReadout::level(float decibels) {
    // Exactly -60 already reads as silence, while -30 fills half the bar.
    if (!std::isfinite(decibels) || decibels <= -60) return {"\u2212\u221e dBFS", 0, false};
    return {fmt::format("{:.0f} dBFS", decibels),
            std::clamp((double(decibels) + 60) / 60, 0.0, 1.0), decibels > -1};
}

std::string AudioReadout::commentaryGain(double decibels) {
    return fmt::format("{:+.1f} dB", decibels);
}

std::string AudioReadout::ambientGain(double decibels) {
    // At -6 dB the linear factor is about 0.501, giving "50% · -6.0 dB".
    return fmt::format("{:.0f}% · {:.1f} dB", 100 * std::pow(10.0, decibels / 20), decibels);
}

std::string AudioReadout::delay(std::int64_t milliseconds) {
    return fmt::format("Delay: +{} ms", milliseconds);
}

}  // namespace quelvo
