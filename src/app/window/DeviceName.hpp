#pragma once

#include <string>
#include <vector>

#include "platform/CaptureDevice.hpp"

namespace quelvo {

// The name of the first device listed under `id`, or `fallback`.
std::string deviceName(const std::vector<CaptureDevice>& devices, const std::string& id,
                       const std::string& fallback);

}  // namespace quelvo
