/*
 * Passes each device query straight on to the directory it was given. No list is kept here, so a
 * repeated call asks the directory again.
 */
#include "model/CaptureDeviceCatalogue.hpp"

namespace quelvo {

CaptureDeviceCatalogue::CaptureDeviceCatalogue(VideoCaptureDirectory& video,
                                               AudioCaptureDirectory& audio,
                                               LocalCameraRegistry& paired)
    : video_(video), audio_(audio), paired_(paired) {}

std::vector<CaptureDevice> CaptureDeviceCatalogue::videoDevices() {
    return video_.devices();
}

std::vector<CaptureDevice> CaptureDeviceCatalogue::audioDevices() {
    return audio_.devices();
}

}  // namespace quelvo
