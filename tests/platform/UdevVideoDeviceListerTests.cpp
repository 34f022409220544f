/*
 * Checks how udev properties become a stable device identifier, and that the real lister can
 * enumerate and watch. The identifier test works on plain maps and needs no hardware, while the
 * lister test talks to the running system.
 */
#include "platform/UdevVideoDeviceLister.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "platform/V4l2VideoDirectory.hpp"

namespace quelvo {
namespace {

TEST(VideoDeviceIdentifier, SerialFollowsTheDeviceElseThePortAndOnlyCaptureNodesCount) {
    using Properties = std::map<std::string, std::string>;
    // The full set of properties; each variant below changes one thing, so a different answer has
    // one cause.
    const Properties capture = {{"ID_V4L_CAPABILITIES", ":capture:"},
                                {"ID_SERIAL", "Vendor_Webcam_ABC123"},
                                {"ID_SERIAL_SHORT", "ABC123"},
                                {"ID_PATH", "pci-0000:00:14.0-usb-0:2:1.0"}};
    Properties noSerial = capture;
    // ID_SERIAL stays in the map, yet the port is expected: the short serial decides whether the
    // device has a serial of its own.
    noSerial.erase("ID_SERIAL_SHORT");
    Properties metadata = capture;
    metadata["ID_V4L_CAPABILITIES"] = ":";
    // Can capture, but has neither serial nor port to be known by, so it gets no identifier.
    Properties nothing = {{"ID_V4L_CAPABILITIES", ":capture:"}};

    EXPECT_EQ(videoDeviceIdentifier(capture, "0"), "v4l2:serial:Vendor_Webcam_ABC123:0");
    EXPECT_EQ(videoDeviceIdentifier(capture, "1"), "v4l2:serial:Vendor_Webcam_ABC123:1");
    EXPECT_EQ(videoDeviceIdentifier(noSerial, "0"), "v4l2:path:pci-0000:00:14.0-usb-0:2:1.0:0");
    EXPECT_EQ(videoDeviceIdentifier(metadata, "0"), std::nullopt);
    EXPECT_EQ(videoDeviceIdentifier(nothing, "0"), std::nullopt);
}

// This machine has no video devices: the real enumeration answers an empty list and the
// hot-plug monitor starts and stops cleanly.
TEST(UdevVideoDeviceLister, EnumeratesAndWatchesWithoutDevices) {
    UdevVideoDeviceLister lister;
    // With an empty list the body never runs; on a machine with cameras it checks the prefixes, as
    // rfind from position 0 matches only at the start.
    for (const auto& node : lister.list()) {
        EXPECT_EQ(node.devnode.rfind("/dev/", 0), 0u);
        EXPECT_EQ(node.device.id.rfind("v4l2:", 0), 0u);
    }
    auto watch = lister.watch([](const DeviceChange&) {});
    EXPECT_NE(watch, nullptr);
}

}  // namespace
}  // namespace quelvo
