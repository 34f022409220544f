#include "model/presentation/SecondCount.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace quelvo {

namespace {

// Far beyond any clip or recording, and well inside a long long.
constexpr double longestSeconds = 1e12;

}  // namespace

std::optional<long long> SecondCount::roundedUp(double seconds) {
    if (!std::isfinite(seconds)) return std::nullopt;
    return static_cast<long long>(std::ceil(std::clamp(seconds, 0.0, longestSeconds)));
}

std::string SecondCount::clock(double seconds) {
    if (!std::isfinite(seconds)) return "--:--";
    const auto whole = static_cast<long long>(std::trunc(std::clamp(seconds, 0.0, longestSeconds)));
    return fmt::format("{:02d}:{:02d}", whole / 60, whole % 60);
}

}  // namespace quelvo
