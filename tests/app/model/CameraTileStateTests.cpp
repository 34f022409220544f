/*
 * Checks how CameraTileState::of turns one Input into everything a camera tile shows: readiness,
 * status word, value, caption, label, help and whether it can be pressed. The function is given
 * plain values and no model, so each case is a complete description of one situation. The first
 * test walks through the status words, and the second follows one camera from live, through a
 * replay, to being off program.
 */
#include <gtest/gtest.h>

#include "model/presentation/CameraTileState.hpp"

namespace quelvo::window_test {
namespace {

using Input = CameraTileState::Input;

TEST(CameraTileStateTest, StatusWordsFollowDeviceApplicationAndSignal) {
    struct Case {
        const char* name;
        Input input;
        bool ready;
        const char* word;
        const char* value;
    };
    // The inputs are positional: after the slot come on program, applied, signal, device chosen
    // and running. Several rows have more than one problem, which fixes the precedence: the first
    // is stopped, unapplied and without signal, yet reads Stopped. With no device, slot one reads
    // Slate and slot three reads Off.
    const Case cases[] = {
        {"selected, stopped",
         {CameraSlot::two, false, false, false, true, false},
         false,
         "Stopped",
         "Unavailable"},
        {"selected, not applied",
         {CameraSlot::two, false, false, false, true, true},
         false,
         "Apply inputs",
         "Unavailable"},
        {"applied, no signal",
         {CameraSlot::two, false, true, false, true, true},
         false,
         "No signal",
         "Unavailable"},
        {"first slot without device",
         {CameraSlot::one, false, false, false, false, true},
         false,
         "Slate",
         "Unavailable"},
        {"third slot without device",
         {CameraSlot::three, false, false, false, false, true},
         false,
         "Off",
         "Unavailable"},
        {"healthy", {CameraSlot::three, false, true, true, true, true}, true, "", "Ready"},
        {"on program", {CameraSlot::one, true, true, true, true, true}, true, "", "On program"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto state = CameraTileState::of(c.input);
        EXPECT_EQ(state.ready, c.ready);
        EXPECT_EQ(state.word, c.word);
        EXPECT_EQ(state.value, c.value);
    }
}

TEST(CameraTileStateTest, CaptionAndHelpMarkTheLiveAndTheNextCamera) {
    Input live{CameraSlot::two, true, true, true, true, true, false, true};
    auto state = CameraTileState::of(live);
    EXPECT_EQ(state.caption, "Camera 2 · LIVE");
    EXPECT_EQ(state.label, "Cut to Camera 2");
    EXPECT_EQ(state.help, "Cut program video to Camera 2. Audio stays unchanged.");
    EXPECT_TRUE(state.enabled);

    // Copying the live input keeps the camera on program, so the change from LIVE to NEXT comes
    // from the replay fields alone.
    Input replay = live;
    replay.replayActive = true;
    replay.canCut = false;
    state = CameraTileState::of(replay);
    EXPECT_EQ(state.caption, "Camera 2 · NEXT");
    EXPECT_EQ(state.value, "Next live camera");
    EXPECT_EQ(state.help, "Camera cuts resume after replay. Preview shows the live camera.");
    EXPECT_FALSE(state.enabled);

    Input other = replay;
    // Off program, the caption loses its marker, but the replay help text stays.
    other.onProgram = false;
    EXPECT_EQ(CameraTileState::of(other).caption, "Camera 2");
    EXPECT_EQ(CameraTileState::of(other).help,
              "Camera cuts resume after replay. Preview shows the live camera.");
}

}  // namespace
}  // namespace quelvo::window_test
