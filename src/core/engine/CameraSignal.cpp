#include "engine/CameraSignal.hpp"

#include <unicode/unistr.h>

#include <cmath>
#include <initializer_list>

namespace quelvo {

namespace {

// Case-insensitive containment by Unicode case folding, so it holds in every locale.
bool containsAny(const std::string& text, std::initializer_list<const char*> needles) {
    icu::UnicodeString folded = icu::UnicodeString::fromUTF8(text);
    folded.foldCase();
    for (const char* needle : needles) {
        icu::UnicodeString foldedNeedle = icu::UnicodeString::fromUTF8(needle);
        foldedNeedle.foldCase();
        if (folded.indexOf(foldedNeedle) >= 0) return true;
    }
    return false;
}

}  // namespace

void CameraSignal::observe(const std::string& identifier, bool hasFrame, double age, double now,
                           bool slotOne) {
    if (sourceID != identifier) {
        weakUntil = 0;
        sourceID = identifier;
    }
    configured = !identifier.empty();
    weakConnection = false;
    holdingFrame = false;
    healthy = hasFrame;
    const bool network = identifier.starts_with("lan:");
    if (network && std::isfinite(age)) {
        if (age >= weakAge) weakUntil = now + networkHoldSeconds;
        if (hasFrame) {
            weakConnection = weakUntil > now;
            holdingFrame = age >= holdingAge;
        }
    }
    if (hasFrame) {
        message = network ? "Network camera" : "Ready";
        if (holdingFrame) {
            healthy = false;
            message = "Weak connection · holding last frame (up to 3 seconds)";
        } else if (weakConnection) {
            message = "Weak connection · video arriving unevenly";
        }
    } else if (configured) {
        if (message == "Ready" || message == "Network camera" ||
            message.starts_with("Weak connection")) {
            message = "No signal · waiting for camera";
        }
    } else {
        message = slotOne ? "Test slate" : "Off";
    }
}

std::string CameraSignal::compactStatus() const {
    if (holdingFrame) return "Holding frame";
    if (weakConnection) return "Weak connection";
    if (healthy) return "Ready";
    if (!configured) return "Off";
    if (containsAny(message, {"pair"})) return "Pair again";
    if (containsAny(message, {"connect", "retry", "answering"})) return "Reconnecting";
    return "No signal";
}

}  // namespace quelvo
