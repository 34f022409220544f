#pragma once

#include <array>
#include <functional>

#include "engine/CameraSlot.hpp"
#include "engine/ProgramFrameStore.hpp"

namespace quelvo {

// What the monitors take from the program engine: its frame stores, and the calls the window
// makes on it directly: the live cut of the camera tiles and the replay panel's three.
struct ProgramFeeds {
    const ProgramFrameStore& program;
    const std::array<ProgramFrameStore, 3>& cameras;
    std::function<void(CameraSlot)> cutCamera;
    std::function<void()> playReplay;
    std::function<void()> returnToLive;
    std::function<void()> resetReplay;
};

}  // namespace quelvo
