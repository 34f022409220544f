#pragma once

#include <set>
#include <string>
#include <vector>

#include "platform/CaptureDevice.hpp"

namespace quelvo {

// The capture devices the operator can choose from, asked at the moment of the call.
class DeviceCatalogue {
  public:
    virtual ~DeviceCatalogue() = default;
    virtual std::vector<CaptureDevice> videoDevices() = 0;
    virtual std::vector<CaptureDevice> audioDevices() = 0;
    // Phone cameras paired on the local network, sorted.
    virtual std::vector<CaptureDevice> localCameras() = 0;
    // Forgets every paired phone camera whose id is not in `ids`.
    virtual void retainLocalCameras(const std::set<std::string>& ids) = 0;
};

}  // namespace quelvo
