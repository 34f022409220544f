/*
 * Checks the texts, symbols and tones of the sources panel as plain tables: a row holds an input
 * and the exact result expected from applyRow, camera or audio. Rows differ from their neighbours
 * in few flags, so together they pin down which condition wins when several hold at once.
 */
#include <gtest/gtest.h>

#include "model/presentation/SourcesPanelState.hpp"

namespace quelvo {
namespace {

using Tone = SourcesPanelState::Tone;

// Builds eight input slots, with the applied list copied from the selected one. With differs set,
// slot 4 is "" in selected and "usb-2" in applied, which is enough to count as a change. With
// anyDevice false, slot 0 is empty too and just "automatic" entries remain. The argument order is
// not the field order: differs comes before healthy here.
InputApplicationState applicationOf(bool running, bool applying, bool differs, bool healthy,
                                    bool anyDevice = true) {
    std::vector<std::string> selected{
        anyDevice ? "usb-1" : "", "automatic", "", "", "", "automatic", "", "automatic"};
    std::vector<std::string> applied = selected;
    if (differs) applied[4] = "usb-2";
    return {selected, applied, running, applying, healthy};
}

// Precedence shows in rows where several conditions hold. "stopped" also has differing inputs and
// no healthy signal, yet expects standby; "applyingWithChanges" expects the applying text, and the
// difference merely raises its tone from secondary to attention. "slate" equals "active" apart
// from the missing device.
TEST(SourcesPanelStateApplyRow, TheFirstMatchingRowNamesTheStateAndTheButton) {
    struct Case {
        const char* name;
        InputApplicationState state;
        SourcesPanelState::ApplyRow row;
    };
    const Case cases[] = {
        {"applyingWithChanges",
         applicationOf(true, true, true, true),
         {"Applying inputs…", "arrow.triangle.2.circlepath", Tone::attention, "Applying…"}},
        {"applyingSame",
         applicationOf(true, true, false, true),
         {"Applying inputs…", "arrow.triangle.2.circlepath", Tone::secondary, "Applying…"}},
        {"stopped",
         applicationOf(false, false, true, false),
         {"Inputs on standby", "circle", Tone::secondary, std::nullopt}},
        {"changed",
         applicationOf(true, false, true, true),
         {"Changes not applied", "exclamationmark.circle.fill", Tone::attention,
          "Apply input changes"}},
        {"noSignal",
         applicationOf(true, false, false, false),
         {"Inputs applied · check signal", "exclamationmark.triangle", Tone::attention,
          "Reconnect inputs"}},
        {"active",
         applicationOf(true, false, false, true),
         {"Inputs active", "checkmark.circle.fill", Tone::success, "Applied"}},
        {"slate",
         applicationOf(true, false, false, true, false),
         {"Test slate active", "checkmark.circle.fill", Tone::success, "Applied"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SourcesPanelState::applyRow(c.state), c.row);
    }
}

// The flags are tried against one healthy signal first, then a weak and a lost one replace it
// while the slot is live, and both displace LIVE. The lost row takes its text from
// compactStatus(), so it follows that method and not a literal.
TEST(SourcesPanelStateCamera, TheStatusSaysWhetherTheSlotIsAppliedLiveOrWaiting) {
    CameraSignal healthy;
    healthy.configured = true;
    healthy.healthy = true;
    healthy.message = "Ready";
    CameraSignal weak = healthy;
    weak.weakConnection = true;
    CameraSignal lost;
    lost.configured = true;
    lost.message = "No signal";
    struct Case {
        const char* name;
        SourcesPanelState::CameraInput input;
        std::optional<SourcesPanelState::Status> status;
    };
    const Case cases[] = {
        {"stopped", {false, true, true, false, healthy}, std::nullopt},
        {"notApplied", {true, false, true, false, healthy}, {{"Not applied", Tone::attention}}},
        {"live", {true, true, true, false, healthy}, {{"LIVE", Tone::success}}},
        {"nextBehindAReplay", {true, true, true, true, healthy}, {{"NEXT", Tone::success}}},
        {"anotherSlotIsLive", {true, true, false, false, healthy}, {{"Ready", Tone::success}}},
        {"weak", {true, true, true, false, weak}, {{"Weak connection", Tone::attention}}},
        {"noSignal", {true, true, true, false, lost}, {{lost.compactStatus(), Tone::secondary}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SourcesPanelState::camera(c.input), c.status);
    }
}

TEST(SourcesPanelStateAudio, TheHeadingSaysWhetherTheProgramHearsTheInput) {
    struct Case {
        SourcesPanelState::AudioInput input;
        SourcesPanelState::Status status;
    };
    const Case cases[] = {
        {{true, true, true, true}, {"Not applied", Tone::attention}},
        {{false, true, true, true}, {"Ready", Tone::success}},
        {{false, false, true, true}, {"Check input", Tone::secondary}},
        {{false, false, true, false}, {"Standby", Tone::secondary}},
        {{false, false, false, true}, {"Off", Tone::secondary}},
    };
    for (const Case& c : cases) {
        // Rows carry no name, so the expected text, different in each row, identifies a failure.
        SCOPED_TRACE(c.status.text);
        EXPECT_EQ(SourcesPanelState::audio(c.input), c.status);
    }
}

}  // namespace
}  // namespace quelvo
