#pragma once

#include <optional>
#include <string>

namespace quelvo {

// Whole seconds for the views. Engine values are doubles that may be NaN or infinite, and
// converting those to an integer is undefined, so each check comes before any conversion.
struct SecondCount {
    // The seconds rounded up, negatives as 0; none when not finite.
    static std::optional<long long> roundedUp(double seconds);
    // "MM:SS" of the seconds truncated toward zero, negatives as 0; minutes do not wrap (3725 s
    // read 62:05). "--:--" when not finite.
    static std::string clock(double seconds);
};

}  // namespace quelvo
