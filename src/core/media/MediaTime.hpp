#pragma once

#include <cstdint>

namespace quelvo {

// A media time as value / timescale seconds, as container formats stamp samples.
struct MediaTime {
    std::int64_t value = 0;
    std::int32_t timescale = 1;

    double seconds() const { return timescale > 0 ? double(value) / double(timescale) : 0.0; }
    bool operator==(const MediaTime&) const = default;
};

}  // namespace quelvo
