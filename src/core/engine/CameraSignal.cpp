/*
 * Reduces a camera signal to one short label, taking the first condition that holds; the message
 * text is consulted only for a configured slot that is neither healthy, weak nor holding a frame.
 */
#include "engine/CameraSignal.hpp"

#include <unicode/unistr.h>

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

std::string CameraSignal::compactStatus() const {
    if (holdingFrame) return "Holding frame";
    if (weakConnection) return "Weak connection";
    if (healthy) return "Ready";
    if (!configured) return "Off";
    // Pairing is tested first, so "Cannot connect, pair the phone" gives "Pair again" and not
    // "Reconnecting".
    if (containsAny(message, {"pair"})) return "Pair again";
    if (containsAny(message, {"connect", "retry", "answering"})) return "Reconnecting";
    return "No signal";
}

}  // namespace quelvo
