#pragma once

#include <string>

namespace quelvo {

// What one camera slot shows the operator about its source.
struct CameraSignal {
    // After a late network-camera frame the slot stays marked weak this long.
    static constexpr double networkHoldSeconds = 3;
    static constexpr double weakAge = 0.35;
    static constexpr double holdingAge = 0.5;

    bool configured = false;
    bool healthy = false;
    std::string message = "Off";
    std::string format;
    bool weakConnection = false;
    bool holdingFrame = false;
    // Kept between ticks by the engine; they describe which source the flags belong to.
    double weakUntil = 0;
    std::string sourceID;

    // Derives the slot's flags and message for one tick from its device identifier (empty:
    // none), whether it has a frame, and the age of its newest frame. `weakUntil` carries over
    // while the identifier stays; a capture's own message stays while the slot has no frame.
    void observe(const std::string& identifier, bool hasFrame, double age, double now,
                 bool slotOne);

    // A short label for compact displays: "Holding frame", "Weak connection", "Ready", "Off",
    // "Pair again", "Reconnecting" or "No signal".
    std::string compactStatus() const;
};

}  // namespace quelvo
