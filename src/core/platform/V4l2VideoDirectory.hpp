#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/CapturePlatform.hpp"
#include "platform/V4l2Io.hpp"

namespace quelvo {

// A present capture node: its identifier and name for the operator, and the node the system
// enumerated for it.
struct VideoDeviceNode {
    CaptureDevice device;
    std::string devnode;
};

// Lists the capture nodes present and tells when one comes or goes.
class VideoDeviceLister {
  public:
    virtual ~VideoDeviceLister() = default;
    virtual std::vector<VideoDeviceNode> list() = 0;
    virtual std::unique_ptr<DeviceWatch> watch(DeviceChangeHandler onChange) = 0;
};

// Video devices as V4L2 cameras. An identifier is only ever matched against the enumerated
// nodes; the node opened is the one the enumeration named.
class V4l2VideoDirectory final : public VideoCaptureDirectory {
  public:
    V4l2VideoDirectory(V4l2Io& io, VideoDeviceLister& lister) : io_(io), lister_(lister) {}

    std::vector<CaptureDevice> devices() override;
    std::unique_ptr<VideoCaptureDevice> open(const std::string& id) override;
    std::unique_ptr<DeviceWatch> watch(DeviceChangeHandler onChange) override;

  private:
    V4l2Io& io_;
    VideoDeviceLister& lister_;
};

// The stable identifier of a capture node from its udev properties: the device's serial where
// it has one (it follows the device from port to port), else its physical path, and the node's
// index on the device. None for a node that does not capture video.
std::optional<std::string> videoDeviceIdentifier(
    const std::map<std::string, std::string>& properties, const std::string& index);

}  // namespace quelvo
