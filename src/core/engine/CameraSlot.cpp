/*
 * Converts raw values to slots, names them, and picks a slot for the inset.
 */
#include "engine/CameraSlot.hpp"

namespace quelvo {

std::optional<CameraSlot> CameraSlots::fromRawValue(std::int64_t raw) {
    // Checked at 64 bits before the cast, which would otherwise narrow 4294967296 to slot one.
    if (raw < 0 || raw > 2) return std::nullopt;
    return static_cast<CameraSlot>(raw);
}

std::string CameraSlots::title(CameraSlot slot) {
    return "Camera " + std::to_string(rawValue(slot) + 1);
}

std::optional<CameraSlot> CameraSlots::insetCandidate(CameraSlot preferred, CameraSlot active,
                                                      const std::set<CameraSlot>& ready) {
    const std::array<CameraSlot, 4> candidates{preferred, CameraSlot::one, CameraSlot::two,
                                               CameraSlot::three};
    // With two both preferred and active and {two, three} ready, the result is three.
    for (CameraSlot candidate : candidates) {
        if (candidate != active && ready.contains(candidate)) return candidate;
    }
    return std::nullopt;
}

}  // namespace quelvo
