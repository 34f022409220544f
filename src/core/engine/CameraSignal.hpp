#pragma once

#include <string>

namespace quelvo {

// What one camera slot shows the operator about its source.
struct CameraSignal {
    // After a late network-camera frame the slot stays marked weak this long.
    static constexpr double networkHoldSeconds = 3;

    bool configured = false;
    bool healthy = false;
    std::string message = "Off";
    std::string format;
    bool weakConnection = false;
    bool holdingFrame = false;
    // Kept between ticks by the engine; they describe which source the flags belong to.
    double weakUntil = 0;
    std::string sourceID;

    // A short label for compact displays: "Holding frame", "Weak connection", "Ready", "Off",
    // "Pair again", "Reconnecting" or "No signal".
    std::string compactStatus() const;
};

}  // namespace quelvo
