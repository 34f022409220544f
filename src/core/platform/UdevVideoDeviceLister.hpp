#pragma once

#include "platform/V4l2VideoDirectory.hpp"

struct udev;

namespace quelvo {

// Capture nodes from udev's "video4linux" subsystem; hot-plug from udev's netlink monitor,
// read on a thread of its own.
class UdevVideoDeviceLister final : public VideoDeviceLister {
  public:
    UdevVideoDeviceLister();
    ~UdevVideoDeviceLister() override;
    UdevVideoDeviceLister(const UdevVideoDeviceLister&) = delete;
    UdevVideoDeviceLister& operator=(const UdevVideoDeviceLister&) = delete;

    std::vector<VideoDeviceNode> list() override;
    std::unique_ptr<DeviceWatch> watch(DeviceChangeHandler onChange) override;

  private:
    udev* udev_;
};

}  // namespace quelvo
