/*
 * Copies the per-slot signals into the flat status fields.
 */
#include "engine/EngineStatus.hpp"

namespace quelvo {

void EngineStatus::mirrorCameras() {
    const CameraSignal& onAir = signal(activeCamera);
    camera = CameraSlots::title(activeCamera) + " · " + onAir.message;
    cameraFormat = onAir.format;
    cameraHealthy = onAir.healthy;
    // The secondary fields follow slot two even when it is itself on air.
    const CameraSignal& inset = signal(CameraSlot::two);
    secondaryCamera = inset.message;
    secondaryHealthy = inset.healthy;
    secondaryFormat = inset.format;
}

}  // namespace quelvo
