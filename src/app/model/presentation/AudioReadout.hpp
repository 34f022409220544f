#pragma once

#include <cstdint>
#include <string>

namespace quelvo {

// The audio cards' texts and level bars, from their model values.
struct AudioReadout {
    struct Level {
        std::string text;
        // The bar's share of its track, 0 to 1.
        double fill = 0;
        // Above -1 dBFS the bar turns orange.
        bool hot = false;
        bool operator==(const Level&) const = default;
    };

    // A meter of a level in dBFS; anything not finite reads as silence.
    static Level level(float decibels);
    // "%+.1f dB".
    static std::string commentaryGain(double decibels);
    // "%.0f%% · %.1f dB" of the linear gain in percent and the gain.
    static std::string ambientGain(double decibels);
    // "Delay: +N ms".
    static std::string delay(std::int64_t milliseconds);
};

}  // namespace quelvo
