/*
 * Compares device identifiers across slots by value, with an empty one meaning no device, which
 * never counts as a clash.
 */
#include "engine/CameraRouting.hpp"

namespace quelvo {

bool CameraRouting::distinct(const SlotDevices& devices) {
    for (std::size_t i = 0; i < devices.size(); ++i) {
        if (devices[i].empty()) continue;
        for (std::size_t j = i + 1; j < devices.size(); ++j) {
            if (devices[i] == devices[j]) return false;
        }
    }
    return true;
}

bool CameraRouting::swapsDevices(const SlotDevices& from, const SlotDevices& to) {
    for (std::size_t i = 0; i < to.size(); ++i) {
        if (to[i].empty()) continue;
        for (std::size_t j = 0; j < from.size(); ++j) {
            // From {a, b, none} to {b, none, none} is a swap, although slot two gives b up.
            if (j != i && from[j] == to[i]) return true;
        }
    }
    return false;
}

}  // namespace quelvo
