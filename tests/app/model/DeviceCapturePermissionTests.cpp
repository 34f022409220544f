/*
 * Asks for capture permission against recorded V4L2 devices and a sound server run by the test,
 * and checks when the answer is no. The rule under test is narrow: only a device that refuses this
 * user withholds permission, while a busy or absent one is let through. The last test uses the
 * harness's scripted permission instead and follows a refusal up to the operator's notice.
 */
#include <gtest/gtest.h>

#include <cerrno>

#include "DeviceDoubles.hpp"
#include "ModelHarness.hpp"
#include "model/BroadcastState.hpp"
#include "model/DeviceCapturePermission.hpp"
#include "model/InputSettings.hpp"
#include "model/OperatorNotices.hpp"
#include "model/ProgramControl.hpp"
#include "peers/PulseAudioServer.hpp"
#include "peers/RecordedV4l2Io.hpp"
#include "platform/PulseAudioDirectory.hpp"
#include "platform/Task.hpp"
#include "platform/V4l2VideoDirectory.hpp"

namespace quelvo::model_test {
namespace {

const VideoDeviceNode webcam{{"v4l2:serial:UVC_1:0", "UVC Webcam"}, "/dev/video0"};
const VideoDeviceNode card{{"v4l2:serial:HDMI_2:0", "HDMI Capture"}, "/dev/video2"};

// Capture permission asked of the V4L2 seam and of the test's own sound server.
class DeviceCapturePermissionTest : public ::testing::Test {
  protected:
    // Each camera is registered twice: io answers when it is opened, and the lister makes it
    // findable.
    DeviceCapturePermissionTest() {
        io.addDevice(webcam.devnode, "uvc-webcam");
        io.addDevice(card.devnode, "hdmi-capture-card");
        lister.plug(webcam);
        lister.plug(card);
        pulse.loadPipeSource("board", 48000, 2);
    }

    bool authorize(CaptureMediaType type, std::vector<std::string> devices) {
        std::optional<bool> answer;
        spawn(harness.main, permission.authorize(type, std::move(devices)),
              [&](Outcome<bool> outcome) { answer = outcome.value(); });
        // The answer comes back through the main executor, so the harness is settled until it
        // arrives. If it never does, the expectation fails and the result reads as refused.
        EXPECT_TRUE(harness.settleUntil([&] { return answer.has_value(); }));
        return answer.value_or(false);
    }
    std::string boardID() { return deviceIDNamed(audio.devices(), "board"); }

    ModelHarness harness;
    RecordedV4l2Io io;
    FixtureLister lister{io};
    V4l2VideoDirectory video{io, lister};
    peers::PulseAudioServer pulse;
    SystemMonotonicClock hostClock;
    PulseAudioDirectory audio{hostClock, pulse.address()};
    // Declared last because it is built from the directories and workers above, and is therefore
    // destroyed before them.
    DeviceCapturePermission permission{video, audio, harness.workers};
};

// EBUSY counts as allowed: another program holds the device, but this user was not refused. One
// refusing device among several is enough for a no.
TEST_F(DeviceCapturePermissionTest, OnlyADeviceThatRefusesThisUserWithholdsPermission) {
    struct Case {
        const char* name;
        int openError;  // 0: the device opens
        bool allowed;
    };
    const Case cases[] = {
        {"opens", 0, true},
        {"access refused", EACCES, false},
        {"operation not permitted", EPERM, false},
        {"busy in another program", EBUSY, true},
    };
    for (const Case& c : cases) {
        if (c.openError) io.failNext(card.devnode, 0, c.openError);
        EXPECT_EQ(authorize(CaptureMediaType::video, {webcam.device.id, card.device.id}), c.allowed)
            << c.name;
        // The check must close what it opens, after a refusal too.
        EXPECT_EQ(io.openHandles(card.devnode), 0) << c.name;
        EXPECT_EQ(io.openHandles(webcam.devnode), 0) << c.name;
    }
}

// Covers an identifier that was never listed and a card that was unplugged.
TEST_F(DeviceCapturePermissionTest, AnAbsentDeviceIsLeftToReportItselfWhenTheProgramStarts) {
    EXPECT_TRUE(authorize(CaptureMediaType::video, {"v4l2:serial:GONE:0"}));
    lister.unplug(card.device.id);
    EXPECT_TRUE(authorize(CaptureMediaType::video, {card.device.id}));
}

TEST_F(DeviceCapturePermissionTest, ASoundServerSourceIsAllowed) {
    const std::string board = boardID();
    ASSERT_FALSE(board.empty());
    EXPECT_TRUE(authorize(CaptureMediaType::audio, {board}));
}

TEST_F(DeviceCapturePermissionTest, ARefusedCameraEndsTheProgramStartWithTheLinuxPlace) {
    harness.permission->answers[CaptureMediaType::video] = false;
    harness.model().inputs().setVideoID(webcam.device.id);
    harness.model().inputs().setAudioID("mic-1");
    harness.model().program().connect();
    ASSERT_TRUE(harness.settleUntil([&] { return !harness.model().program().busy().get(); }));
    const std::string notice = harness.model().notices().of(NoticeSource::program).value_or("");
    EXPECT_EQ(notice.rfind("Camera permission is off. Allow Zorvanta Quelvo in ", 0), 0u);
    EXPECT_EQ(notice.find("System Settings"), std::string::npos);
    // A single question was asked, so the refused camera ended the start before the microphone's
    // turn.
    EXPECT_EQ(harness.permission->devices,
              std::vector<std::vector<std::string>>{{webcam.device.id}});
    EXPECT_TRUE(harness.engine->starts.empty());
}

}  // namespace
}  // namespace quelvo::model_test
