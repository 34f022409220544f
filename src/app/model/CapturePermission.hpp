#pragma once

#include <string>
#include <vector>

#include "capture/DeviceCapture.hpp"
#include "platform/Task.hpp"

namespace quelvo {

// Whether this program may capture from cameras or microphones. Linux asks no per-program
// consent: the answer is whether the chosen devices of the type may be opened.
class CapturePermission {
  public:
    virtual ~CapturePermission() = default;
    virtual Task<bool> authorize(CaptureMediaType type, std::vector<std::string> devices) = 0;
};

}  // namespace quelvo
