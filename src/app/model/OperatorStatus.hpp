#pragma once

#include <string>

namespace quelvo {

// One chip of the main window's status bar.
struct OperatorStatus {
    // The views map these to the platform's standard shades.
    enum class Tone { red, orange, green, secondary };

    std::string title;
    std::string value;
    Tone color = Tone::secondary;
    // May hold line feeds; shown in the status details.
    std::string note;

    friend bool operator==(const OperatorStatus&, const OperatorStatus&) = default;
};

}  // namespace quelvo
