#pragma once

#include <array>
#include <string>

#include "engine/CameraSlot.hpp"

namespace quelvo {

// The slot on air and the slot shown as picture-in-picture.
struct CameraRouting {
    using SlotDevices = std::array<std::string, 3>;

    CameraSlot active = CameraSlot::one;
    CameraSlot inset = CameraSlot::two;

    // The assigned (non-empty) device identifiers are all different.
    static bool distinct(const SlotDevices& devices);
    // Some requested identifier is currently assigned to another slot.
    static bool swapsDevices(const SlotDevices& from, const SlotDevices& to);

    bool operator==(const CameraRouting&) const = default;
};

}  // namespace quelvo
