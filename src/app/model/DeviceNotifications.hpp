#pragma once

#include <memory>

#include "platform/CapturePlatform.hpp"

namespace quelvo {

// Tells of capture devices that come and go.
class DeviceNotifications {
  public:
    virtual ~DeviceNotifications() = default;
    // `onChange` runs on the capture layers' own threads until the watch is destroyed.
    virtual std::unique_ptr<DeviceWatch> watch(DeviceChangeHandler onChange) = 0;
};

}  // namespace quelvo
