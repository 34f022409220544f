/*
 * Checks how the input state is summed up for the operator: one label and symbol, whether there
 * are sources, and which groups differ from what was applied. The state is built from two lists of
 * texts, selected and applied, which are compared position by position, and from three flags.
 */
#include <gtest/gtest.h>

#include "model/InputApplicationState.hpp"

namespace quelvo {
namespace {

using Texts = std::vector<std::string>;

// Positions 0 and 1 are camera 1 and its mode, 2 the commentary microphone, 3 the ambient one, 4
// and 5 camera 2 and its mode, 6 and 7 camera 3 and its mode.
const Texts applied{"cam-1", "automatic", "mic-1", "", "cam-2", "automatic", "", "automatic"};

InputApplicationState state(Texts selected, bool running = true, bool applying = false,
                            bool healthy = true, Texts appliedTexts = applied) {
    return {std::move(selected), std::move(appliedTexts), running, applying, healthy};
}

Texts with(Texts texts, std::size_t position, std::string value) {
    texts[position] = std::move(value);
    return texts;
}

// The rows follow the order of the rules, and the early ones also meet later rules. The first is
// stopped and changed as well as applying, and the second is changed as well as stopped.
TEST(InputApplicationStateTest, LabelAndSymbolFollowTheFirstRuleThatHolds) {
    // No device is chosen, only modes. Passed as both selected and applied, it counts as unchanged
    // and leads to the test slate label.
    const Texts none{"", "automatic", "", "", "", "automatic", "", "automatic"};
    struct Case {
        const char* name;
        InputApplicationState state;
        const char* label;
        const char* symbol;
    };
    const Case cases[] = {
        {"applying wins over everything", state(with(applied, 5, "hd1080p50"), false, true, false),
         "Applying inputs…", "arrow.triangle.2.circlepath"},
        {"stopped", state(with(applied, 0, "cam-9"), false), "Inputs on standby", "circle"},
        {"changed", state(with(applied, 5, "hd1080p50")), "Changes not applied",
         "exclamationmark.circle.fill"},
        {"unhealthy", state(applied, true, false, false), "Inputs applied · check signal",
         "exclamationmark.triangle"},
        {"active", state(applied), "Inputs active", "checkmark.circle.fill"},
        {"test slate", state(none, true, false, true, none), "Test slate active",
         "checkmark.circle.fill"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.state.label(), c.label) << c.name;
        EXPECT_EQ(c.state.symbol(), c.symbol) << c.name;
    }
}

// Modes at positions 1, 5 and 7 make no source, however they are set. One microphone or camera ID
// is enough.
TEST(InputApplicationStateTest, OnlyDevicePositionsCountAsSources) {
    const Texts modesOnly{"", "hd1080p50", "", "", "", "hd1080p60", "", "hd1080p30"};
    EXPECT_FALSE(state(modesOnly).hasSources());
    EXPECT_TRUE(state(with(modesOnly, 3, "crowd")).hasSources());
    EXPECT_TRUE(state(with(modesOnly, 6, "cam-3")).hasSources());
}

TEST(InputApplicationStateTest, AStoppedEngineReportsNoChange) {
    // Position 0 differs from the applied text, cam-9 against cam-1, yet nothing counts as changed
    // because the engine is not running.
    const auto stopped = state(with(applied, 0, "cam-9"), false);
    EXPECT_FALSE(stopped.changed({0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(stopped.changedNames(), "");
}

TEST(InputApplicationStateTest, ChangesAreNamedByGroupInGroupOrder) {
    const auto modeOnly = state(with(applied, 5, "hd1080p50"));
    EXPECT_TRUE(modeOnly.changed({5}));
    EXPECT_FALSE(modeOnly.changed({4}));
    EXPECT_EQ(modeOnly.changedNames(), "Camera 2");

    // Position 3 is the ambient microphone and 6 is camera 3, so the names come in the order of
    // the groups, not of the positions.
    const auto thirdAndAmbient = state(with(with(applied, 3, "crowd"), 6, "cam-3"));
    EXPECT_EQ(thirdAndAmbient.changedNames(), "Camera 3, Ambient");
    EXPECT_TRUE(thirdAndAmbient.changed({3}));
    EXPECT_FALSE(thirdAndAmbient.changed({}));
}

TEST(InputApplicationStateTest, PositionsOutsideTheSelectionAreSkippedAndMissingAppliedOnesCount) {
    // The applied list ends after position 1, so 0 and 1 compare equal and positions from 2 on
    // count as changed.
    const auto shortApplied = state(applied, true, false, true, Texts{"cam-1", "automatic"});
    EXPECT_TRUE(shortApplied.changed({2}));
    EXPECT_FALSE(shortApplied.changed({0, 1}));
    // The selection has eight texts, so -1, 8 and 42 lie outside it and are ignored.
    EXPECT_FALSE(shortApplied.changed({-1, 8, 42}));
    EXPECT_EQ(shortApplied.changedNames(), "Camera 2, Camera 3, Mixing, Ambient");
}

}  // namespace
}  // namespace quelvo
