#pragma once

#include <array>
#include <functional>

#include "engine/CameraSlot.hpp"
#include "engine/ProgramFrameStore.hpp"

namespace quelvo {

// What the monitors take from the program engine: its frame stores, and the live cut that the
// camera tiles make on it directly.
struct ProgramFeeds {
    const ProgramFrameStore& program;
    const std::array<ProgramFrameStore, 3>& cameras;
    std::function<void(CameraSlot)> cutCamera;
};

}  // namespace quelvo
