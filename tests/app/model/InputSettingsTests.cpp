/*
 * Checks how input choices turn into stored audio delays, engine calls and readiness. Choosing a
 * camera, a mode or a microphone reads the delay stored for that combination, and setting a delay
 * writes it under the same key. Readiness compares the present choice with the one last applied
 * and with the status the engine reports. The tests act through the model's input settings and
 * look at the defaults store, the recorded engine calls and the published values.
 */
#include <gtest/gtest.h>

#include "ModelHarness.hpp"
#include "model/InputSettings.hpp"
#include "model/ProgramControl.hpp"
#include "platform/DefaultsStore.hpp"

namespace quelvo::model_test {
namespace {

// The parts after the version are the channel, the camera, its mode and the microphone. A change
// of any of them leads to a different delay.
const std::string commentaryKey = "audioDelay.v1.commentary.cam-1.hd1080p50.mic-2";

class InputSettingsTest : public ::testing::Test {
  protected:
    InputSettings& inputs() { return harness.model().inputs(); }
    // Returns the engine calls made by the given action alone, so setup done before it does not
    // show up in the expectations.
    std::vector<std::string> callsOf(const std::function<void()>& action) {
        return harness.engineCallsOf(action);
    }

    ModelHarness harness;
};

TEST_F(InputSettingsTest, ChoosingAnAmbientMicrophoneMutesItThenRestoresBothDelays) {
    // No camera is chosen in this test, so the key has an empty part between two dots.
    harness.defaults->setInteger("audioDelay.v1.ambient..automatic.crowd", 40);
    const auto calls = callsOf([&] { inputs().setAmbientID("crowd"); });
    EXPECT_TRUE(inputs().ambientMuted().get());
    EXPECT_EQ(inputs().ambientDelayMS().get(), 40);
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.front(), "setAudio 0 false false 0");
    // The engine gets the ambient channel already muted, with a delay of 0, before the restored 40
    // follows in the last call.
    EXPECT_EQ(calls[1], "setAmbient -26.0206 true 0");
    EXPECT_EQ(calls.back(), "setAmbient -26.0206 true 40");
}

TEST_F(InputSettingsTest, ChangingSlotTwoOrThreeHidesThePictureInPicture) {
    // The first change chooses cam-2 again, which already stands in slot two, so even a repeated
    // choice has to hide the picture.
    const std::vector<std::function<void()>> changes{
        [&] { inputs().setSecondaryVideoID("cam-2"); },
        [&] { inputs().setSecondaryVideoMode(VideoInputMode::hd1080p60); },
        [&] { inputs().setThirdVideoID("cam-3"); },
        [&] { inputs().setThirdVideoMode(VideoInputMode::hd1080p30); },
    };
    inputs().setSecondaryVideoID("cam-2");
    for (const auto& change : changes) {
        // Each change leaves a choice that is not applied, and the picture can only be shown with
        // applied inputs. The inputs are therefore applied anew in every round.
        harness.runWithAppliedInputs();
        inputs().setPiPVisible(true);
        ASSERT_TRUE(inputs().pipVisible().get());
        const auto calls = callsOf(change);
        EXPECT_FALSE(inputs().pipVisible().get());
        // Exactly one engine call is expected: the change hides the picture and sends nothing
        // else.
        EXPECT_EQ(calls, std::vector<std::string>{"setPictureInPicture false topRight 1"});
    }
}

TEST_F(InputSettingsTest, ADelayIsStoredUnderItsCameraModeAndMicrophone) {
    inputs().setVideoID("cam-1");
    inputs().setVideoMode(VideoInputMode::hd1080p50);
    inputs().setAudioID("mic-2");
    inputs().setDelayMS(120);
    EXPECT_EQ(harness.defaults->integerValue(commentaryKey), 120);

    // Nothing is stored for cam-9, so the delay falls to 0. The 120 stays stored under the key of
    // cam-1.
    inputs().setVideoID("cam-9");
    EXPECT_EQ(inputs().delayMS().get(), 0);
    inputs().setVideoMode(VideoInputMode::automatic);
    // The camera is back but the mode is still automatic, which makes another key, so the 120 does
    // not return until the mode does.
    inputs().setVideoID("cam-1");
    EXPECT_EQ(inputs().delayMS().get(), 0);
    inputs().setVideoMode(VideoInputMode::hd1080p50);
    EXPECT_EQ(inputs().delayMS().get(), 120);
}

TEST_F(InputSettingsTest, TheKeyKeepsEverySeparatorWithoutACamera) {
    // The camera part is empty and its dot stays. Dropping the dot would move the later parts and
    // miss delays already stored.
    EXPECT_EQ(inputs().delayKey("ambient", "mic-9"), "audioDelay.v1.ambient..automatic.mic-9");
}

// Without a microphone the key would end in a dot, and a delay stored there would belong to no
// device. Both channels therefore write nothing.
TEST_F(InputSettingsTest, NoDelayIsStoredWithoutAMicrophone) {
    inputs().setVideoID("cam-1");
    inputs().setDelayMS(300);
    inputs().setAmbientDelayMS(300);
    EXPECT_EQ(harness.defaults->integerValue("audioDelay.v1.commentary.cam-1.automatic."),
              std::nullopt);
    EXPECT_EQ(harness.defaults->integerValue("audioDelay.v1.ambient.cam-1.automatic."),
              std::nullopt);
}

TEST_F(InputSettingsTest, TheCaptureCardsDelayIsADefaultThatIsNeverWrittenAndAStoredZeroWins) {
    // The default depends on the device names, not the IDs. The card still matches with a number
    // after its name, while the second codec, whose name also ends in a number, does not.
    harness.devices->video = {{"card", "Blackmagic UltraStudio Recorder 3G (2)"}};
    harness.devices->audio = {{"codec", "USB Audio CODEC"}, {"codec2", "USB Audio CODEC 2"}};
    inputs().setVideoID("card");
    inputs().setAudioID("codec");
    EXPECT_EQ(inputs().delayMS().get(), 200);
    // The 200 is shown but not stored, so the store can still tell a default from a delay the
    // operator chose.
    EXPECT_EQ(harness.defaults->integerValue(inputs().delayKey("commentary", "codec")),
              std::nullopt);

    inputs().setAudioID("codec2");
    EXPECT_EQ(inputs().delayMS().get(), 0);

    // A stored 0 is a choice and differs from no entry at all, so it has to win over the default
    // of 200.
    harness.defaults->setInteger(inputs().delayKey("commentary", "codec"), 0);
    inputs().setAudioID("codec");
    EXPECT_EQ(inputs().delayMS().get(), 0);
}

// Whole numbers are held within 0 to 2000: 5000 becomes 2000 and -10 becomes 0. A fraction, a text
// or a boolean counts as no delay, which gives the default of 200 for this card and codec and 0
// for the ambient channel.
TEST_F(InputSettingsTest, StoredDelaysAreClampedAndUnreadableOnesFallBack) {
    harness.devices->video = {{"card", "UltraStudio Recorder 3G"}};
    harness.devices->audio = {{"codec", "USB Audio CODEC"}};
    inputs().setVideoID("card");
    const std::string commentary = inputs().delayKey("commentary", "codec");
    const std::string ambient = inputs().delayKey("ambient", "codec-amb");
    struct Case {
        const char* name;
        std::function<void(DefaultsStore&, const std::string&)> store;
        std::int64_t commentary;
        std::int64_t ambient;
    };
    const Case cases[] = {
        {"5000", [](DefaultsStore& d, const std::string& k) { d.setInteger(k, 5000); }, 2000, 2000},
        {"-10", [](DefaultsStore& d, const std::string& k) { d.setInteger(k, -10); }, 0, 0},
        {"12.5", [](DefaultsStore& d, const std::string& k) { d.setDouble(k, 12.5); }, 200, 0},
        {"abc", [](DefaultsStore& d, const std::string& k) { d.setString(k, "abc"); }, 200, 0},
        {"true", [](DefaultsStore& d, const std::string& k) { d.setBool(k, true); }, 200, 0},
        {"absent", [](DefaultsStore& d, const std::string& k) { d.remove(k); }, 200, 0},
    };
    for (const Case& c : cases) {
        c.store(*harness.defaults, commentary);
        c.store(*harness.defaults, ambient);
        // Going through no microphone makes the second choice a real change, so the commentary
        // delay is read from the store again.
        inputs().setAudioID("");
        inputs().setAudioID("codec");
        // The ambient ID is the same in every round and still has to be read afresh, or the 2000
        // of the first case would remain in the second.
        inputs().setAmbientID("codec-amb");
        EXPECT_EQ(inputs().delayMS().get(), c.commentary) << c.name;
        EXPECT_EQ(inputs().ambientDelayMS().get(), c.ambient) << c.name;
    }
}

TEST_F(InputSettingsTest, RestoringWritesNothingBack) {
    harness.defaults->setInteger("audioDelay.v1.commentary..automatic.mic-1", 5000);
    harness.defaults->setInteger("audioDelay.v1.ambient..automatic.crowd", -10);
    // Builds the model before the counter is connected, so that only writes caused by the two
    // choices below are counted.
    harness.model();
    int writes = 0;
    harness.defaults->changed().connect([&](const std::string&) { ++writes; });
    inputs().setAudioID("mic-1");
    inputs().setAmbientID("crowd");
    // The clamped value is only shown. The store keeps its 5000, as the last line checks.
    EXPECT_EQ(inputs().delayMS().get(), 2000);
    EXPECT_EQ(writes, 0);
    EXPECT_EQ(harness.defaults->integerValue("audioDelay.v1.commentary..automatic.mic-1"), 5000);
}

TEST_F(InputSettingsTest, PictureInPictureShowsOnlyAReadyCamera) {
    inputs().setSecondaryVideoID("cam-2");
    // The camera is chosen but not yet applied, so the request to show it has no effect.
    inputs().setPiPVisible(true);
    EXPECT_FALSE(inputs().pipVisible().get());

    harness.runWithAppliedInputs();
    // The inputs are applied now, so the busy program is the one thing that holds the picture
    // back.
    setForTest(harness.model().program().busy(), true);
    inputs().setPiPVisible(true);
    EXPECT_FALSE(inputs().pipVisible().get());

    setForTest(harness.model().program().busy(), false);
    // Slot three was given no camera, so the picture ends up on slot two. The engine is told to
    // hide before it is told to show.
    inputs().setPipCamera(CameraSlot::three);
    const auto calls = callsOf([&] { inputs().setPiPVisible(true); });
    EXPECT_EQ(inputs().pipCamera().get(), CameraSlot::two);
    EXPECT_TRUE(inputs().pipVisible().get());
    EXPECT_EQ(calls, (std::vector<std::string>{"setPictureInPicture false topRight 1",
                                               "setPictureInPicture true topRight 1"}));
}

TEST_F(InputSettingsTest, InputsAreReadyOnlyWhileTheChoiceIsTheAppliedOne) {
    inputs().setVideoID("cam-1");
    inputs().setAudioID("mic-1");
    harness.runWithAppliedInputs();
    EXPECT_TRUE(inputs().inputsReady());
    EXPECT_TRUE(inputs().audioInputReady());
    // Only the camera's mode changes. That unsettles camera one and the inputs as a whole, but the
    // microphone is judged by itself and stays ready.
    inputs().setVideoMode(VideoInputMode::hd1080p60);
    EXPECT_FALSE(inputs().inputsReady());
    EXPECT_FALSE(inputs().cameraApplied(CameraSlot::one));
    EXPECT_TRUE(inputs().audioInputReady());
}

TEST_F(InputSettingsTest, AnEmptySlotOneCanBeCutToButEmptySlotsTwoAndThreeCannot) {
    EngineStatus status = harness.healthyStatus();
    // With every signal unhealthy and no camera chosen, only the rule for empty slots is left to
    // decide.
    for (CameraSignal& signal : status.cameras) signal.healthy = false;
    // Records the empty selection as applied, so that an unapplied change is not what blocks the
    // cuts.
    inputs().noteApplied(inputs().inputSelection());
    harness.report(status);
    EXPECT_TRUE(inputs().canCutCamera(CameraSlot::one));
    EXPECT_FALSE(inputs().canCutCamera(CameraSlot::two));
    EXPECT_FALSE(inputs().canCutCamera(CameraSlot::three));

    // A replay in preparation blocks the cut to slot one too, which was allowed a moment ago.
    status.replay.preparing = true;
    harness.report(status);
    EXPECT_FALSE(inputs().canCutCamera(CameraSlot::one));
}

TEST_F(InputSettingsTest, ApplicationHealthLooksAtEveryChosenInput) {
    EngineStatus status = harness.healthyStatus();
    inputs().setThirdVideoID("cam-3");
    inputs().setAmbientID("crowd");
    harness.report(status);
    EXPECT_TRUE(inputs().inputApplication().healthy);

    // signal() gives access to the entry inside status, so the change counts only once the status
    // is reported again.
    status.signal(CameraSlot::three).healthy = false;
    harness.report(status);
    EXPECT_FALSE(inputs().inputApplication().healthy);

    status.signal(CameraSlot::three).healthy = true;
    status.ambientHealthy = false;
    harness.report(status);
    EXPECT_FALSE(inputs().inputApplication().healthy);

    // Both audio flags are now false, but neither microphone is chosen, so they do not count
    // against the health.
    inputs().setAmbientID("");
    status.audioHealthy = false;
    harness.report(status);
    EXPECT_TRUE(inputs().inputApplication().healthy);
}

TEST_F(InputSettingsTest, TheCommentaryNoteSaysWhatTheMixCarries) {
    EngineStatus status = harness.healthyStatus();
    status.audio = "USB Audio CODEC · 48 kHz";
    harness.report(status);
    EXPECT_EQ(inputs().commentaryNote(), "No commentary input selected.");
    // The tone matters to the note only while no microphone is chosen. It stays on below, yet the
    // note then describes the microphone's signal.
    inputs().setTestTone(true);
    EXPECT_EQ(inputs().commentaryNote(), "Test tone replaces silence; no microphone is selected.");
    inputs().setAudioID("mic-1");
    EXPECT_EQ(inputs().commentaryNote(),
              "USB Audio CODEC · 48 kHz\nReceiving audio data does not confirm audible speech. "
              "Check the meter and listen to the program.");
    // Muting puts its own line first and drops the advice to listen, but keeps the device line.
    inputs().setMuted(true);
    EXPECT_EQ(inputs().commentaryNote(),
              "Commentary is muted in the program mix.\nUSB Audio CODEC · 48 kHz");
}

TEST_F(InputSettingsTest, RefreshingKeepsOnlyThePhoneCamerasInUse) {
    // Builds the model before the devices change, so the list checked below has to come from
    // refreshDevices().
    harness.model();
    harness.devices->video = {{"/dev/video0", "Webcam"}};
    harness.devices->local = {{"lan:a", "Phone A"}, {"lan:b", "Phone B"}};
    inputs().setSecondaryVideoID("lan:b");
    inputs().refreshDevices();
    // Phone B is kept because slot two uses it, and it follows the ordinary cameras. Phone A is in
    // no slot and is left out.
    EXPECT_EQ(inputs().videos().get(),
              (std::vector<CaptureDevice>{{"/dev/video0", "Webcam"}, {"lan:b", "Phone B"}}));
}

}  // namespace
}  // namespace quelvo::model_test
