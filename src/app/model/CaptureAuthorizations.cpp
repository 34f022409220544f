/*
 * Files an answer under camera for video and under microphone for any other type, replacing the
 * earlier answer.
 */
#include "model/CaptureAuthorizations.hpp"

#include "capture/DeviceCapture.hpp"

namespace quelvo {

void CaptureAuthorizations::note(CaptureMediaType type, bool allowed) {
    (type == CaptureMediaType::video ? camera : microphone) = allowed;
}

}  // namespace quelvo
