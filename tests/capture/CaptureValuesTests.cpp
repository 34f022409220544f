/*
 * Checks the plain values that capture setup builds on: the video modes with their stored text and
 * frame durations, the limits of timestamp mapping, and the identifiers made from udev properties.
 * Most checks are tables or small property maps that need no device. The last test runs the real
 * udev lister and starts and ends a watch on it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "capture/CaptureTimestampMapper.hpp"
#include "media/VideoInputMode.hpp"
#include "platform/UdevVideoDeviceLister.hpp"
#include "platform/V4l2VideoDirectory.hpp"

namespace quelvo {
namespace {

// The rows follow the order of allVideoInputModes and are matched by index, so a mode added or
// moved there needs the same change here.
TEST(VideoInputMode, RawValuesTitlesAndFrameDurationsInListOrder) {
    struct Row {
        const char* raw;
        const char* title;
        std::optional<FrameDuration> duration;
        double rate;
    };
    const Row rows[] = {
        {"automatic", "Automatic — webcam", std::nullopt, 0},
        {"hd1080p60", "HDMI / SDI — 1080p60", FrameDuration{1, 60}, 60},
        {"hd1080p5994", "HDMI / SDI — 1080p59.94", FrameDuration{1001, 60000}, 59.94006},
        {"hd1080p50", "HDMI / SDI — 1080p50", FrameDuration{1, 50}, 50},
        {"hd1080p30", "HDMI / SDI — 1080p30", FrameDuration{1, 30}, 30},
        {"hd1080p2997", "HDMI / SDI — 1080p29.97", FrameDuration{1001, 30000}, 29.97003},
    };
    // Must stop the test on a mismatch, because the loop below indexes both lists with one
    // counter.
    ASSERT_EQ(allVideoInputModes.size(), std::size(rows));
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const VideoInputMode mode = allVideoInputModes[i];
        EXPECT_EQ(rawValue(mode), rows[i].raw);
        EXPECT_EQ(title(mode), rows[i].title);
        EXPECT_EQ(frameDuration(mode), rows[i].duration);
        if (rows[i].duration) {
            // A duration is seconds per frame, so the rate is its inverse: 60000 / 1001 =
            // 59.94006. The tolerance is tight enough to reject a rounded 59.94, which is 0.00006
            // away.
            EXPECT_NEAR(rows[i].duration->rate(), rows[i].rate, 0.00001);
        }
        EXPECT_EQ(videoInputModeFromRaw(rows[i].raw), mode);
    }
    // Matching is exact: a capital letter, a trailing space or a mode outside the list gives no
    // mode instead of a near one.
    for (const char* text :
         {"", "Automatic", "hd1080p60 ", "hd1080i5994", "hd720p60", "hd1080p24"}) {
        EXPECT_EQ(videoInputModeFromRaw(text), std::nullopt) << text;
    }
}

TEST(CaptureTimestampMapper, DriftAndRunningBackAtTheirLimits) {
    struct Case {
        double first;
        double second;
        double receivedAt;
        bool reanchors;
    };
    const Case cases[] = {
        {10.0, 9.0, 10.0, false},   // back by exactly 1.0 s
        {10.0, 8.999, 10.0, true},  // back by 1.001 s
        {10.0, 10.0, 15.0, false},  // 5 s late
        {10.0, 10.0, 15.01, true},  // more than 5 s late
        {10.0, 10.0, 9.5, false},   // 0.5 s early
        {10.0, 10.0, 9.49, true},   // more than 0.5 s early
    };
    for (const auto& c : cases) {
        // A new mapper for each row, since the last source time and the offset carry over between
        // calls.
        CaptureTimestampMapper mapper;
        ASSERT_TRUE(mapper.map(c.first, c.first));
        const auto mapped = mapper.map(c.second, c.receivedAt);
        ASSERT_TRUE(mapped);
        EXPECT_DOUBLE_EQ(*mapped, c.reanchors ? c.receivedAt : c.second)
            << c.second << " received at " << c.receivedAt;
    }
}

TEST(VideoDeviceIdentifier, SerialFollowsTheDeviceElseThePortAndOnlyCaptureNodesCount) {
    using Properties = std::map<std::string, std::string>;
    const Properties capture = {{"ID_V4L_CAPABILITIES", ":capture:"},
                                {"ID_SERIAL", "Vendor_Webcam_ABC123"},
                                {"ID_SERIAL_SHORT", "ABC123"},
                                {"ID_PATH", "pci-0000:00:14.0-usb-0:2:1.0"}};
    Properties noSerial = capture;
    // ID_SERIAL stays in the map. udev fills it from vendor and model even when the device has no
    // serial number, so two equal devices could share it; without the short serial the identifier
    // falls back to the port path.
    noSerial.erase("ID_SERIAL_SHORT");
    Properties metadata = capture;
    // A node whose capability list lacks "capture" gets no identifier, even though its serial and
    // path are present.
    metadata["ID_V4L_CAPABILITIES"] = ":";
    Properties nothing = {{"ID_V4L_CAPABILITIES", ":capture:"}};

    EXPECT_EQ(videoDeviceIdentifier(capture, "0"), "v4l2:serial:Vendor_Webcam_ABC123:0");
    // The second argument becomes the suffix and keeps two nodes of one device apart.
    EXPECT_EQ(videoDeviceIdentifier(capture, "1"), "v4l2:serial:Vendor_Webcam_ABC123:1");
    EXPECT_EQ(videoDeviceIdentifier(noSerial, "0"), "v4l2:path:pci-0000:00:14.0-usb-0:2:1.0:0");
    EXPECT_EQ(videoDeviceIdentifier(metadata, "0"), std::nullopt);
    // With neither a serial nor a path there is nothing stable to build an identifier from.
    EXPECT_EQ(videoDeviceIdentifier(nothing, "0"), std::nullopt);
}

// This machine has no video devices: the real enumeration answers an empty list and the
// hot-plug monitor starts and stops cleanly.
TEST(UdevVideoDeviceLister, EnumeratesAndWatchesWithoutDevices) {
    UdevVideoDeviceLister lister;
    for (const auto& node : lister.list()) {
        // Searching backwards from position 0 can match only at the start, so this tests the
        // prefix.
        EXPECT_EQ(node.devnode.rfind("/dev/", 0), 0u);
        EXPECT_EQ(node.device.id.rfind("v4l2:", 0), 0u);
    }
    // Declared after the lister, so the watch is destroyed first.
    auto watch = lister.watch([](const DeviceChange&) {});
    EXPECT_NE(watch, nullptr);
}

}  // namespace
}  // namespace quelvo
