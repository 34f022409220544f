#pragma once

#include "capture/DeviceCapture.hpp"
#include "platform/Task.hpp"

namespace quelvo {

// Whether this program may capture from cameras or microphones. Linux asks no per-program
// consent: the answer is whether such a device can be opened.
class CapturePermission {
  public:
    virtual ~CapturePermission() = default;
    virtual Task<bool> authorize(CaptureMediaType type) = 0;
};

}  // namespace quelvo
