/*
 * Checks how the replay panel's texts, button and enabled flags follow from an EngineStatus and
 * the chosen ReplayOptions, and how seconds become text. Two helpers build the status: running()
 * gives a running engine with a filled buffer, and withClip() adds a finished clip and lets a test
 * change the replay part. The status goes straight into captionFor() or of(), and the returned
 * text or panel state is compared, so the tests share no changing state and need no order. The
 * last test covers SecondCount by itself, including huge and non-finite numbers.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "model/presentation/ReplayPanelState.hpp"
#include "model/presentation/SecondCount.hpp"

namespace quelvo {
namespace {

using Duration = ReplayOptions::Duration;
using Speed = ReplayOptions::Speed;

// Inside quelvo this name is found before the global nan() function that <cmath> may declare, so a
// plain nan below means the value.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();

// A test that passes no number gets the fullest buffer, so what it sees comes from the flags it
// sets and not from a shortage of lead time.
EngineStatus running(double buffered = ReplayStatus::maximumBufferedSeconds) {
    EngineStatus status;
    status.running = true;
    status.replay.bufferedSeconds = buffered;
    return status;
}

// The change runs last, on a status that already has a clip URL and a full buffer, so it can
// overwrite either. The default change does nothing and leaves a ready clip with the flags of a
// fresh ReplayStatus.
EngineStatus withClip(std::function<void(ReplayStatus&)> change = [](ReplayStatus&) {}) {
    EngineStatus status = running();
    status.replay.clipURL = "/recordings/Replays/Replay-1.mov";
    change(status.replay);
    return status;
}

TEST(ReplayCaptionTest, TheFirstMatchingRuleGivesTheText) {
    const ReplayOptions ten{Duration::ten, Speed::slow};
    struct Case {
        const char* name;
        EngineStatus status;
        const char* caption;
    };
    // Rows such as importing, preparing and saving also set the flag of a later rule, so they fail
    // if two rules change places. Times are rounded up: 4.1 s left reads 5s while exactly 4 stays
    // 4s, and with 5.2 s buffered of a lead of 8 the missing 2.8 reads 3s. A time that is not
    // finite drops out and leaves the rest of the text.
    const Case cases[] = {
        {"importing beats everything",
         withClip([](ReplayStatus& r) { r.importing = r.isStill = r.playing = true; }),
         "Importing clip…"},
        {"still on air", withClip([](ReplayStatus& r) { r.isStill = r.playing = true; }),
         "Image on air · commentary live"},
        {"still held", withClip([](ReplayStatus& r) { r.isStill = r.imported = true; }),
         "Holds until Return to Live · commentary live"},
        {"playing rounds up", withClip([](ReplayStatus& r) {
             r.playing = true;
             r.remainingSeconds = 4.1;
         }),
         "REPLAY · 5s · commentary stays live"},
        {"playing, a whole second stays", withClip([](ReplayStatus& r) {
             r.playing = true;
             r.remainingSeconds = 4;
         }),
         "REPLAY · 4s · commentary stays live"},
        {"playing, no finite time left", withClip([](ReplayStatus& r) {
             r.playing = true;
             r.remainingSeconds = nan;
         }),
         "REPLAY · commentary stays live"},
        {"preparing", withClip([](ReplayStatus& r) { r.preparing = r.capturing = true; }),
         "Preparing replay · program stays live"},
        {"capturing", withClip([](ReplayStatus& r) { r.capturing = r.saving = true; }),
         "Capturing 2 seconds after your press…"},
        {"saving", withClip([](ReplayStatus& r) { r.saving = r.imported = true; }),
         "Saving clip · program stays live"},
        {"imported rounds up", withClip([](ReplayStatus& r) {
             r.imported = true;
             r.clipDuration = 12.2;
         }),
         "13s · original speed · clip muted · commentary live"},
        {"imported of no finite length", withClip([](ReplayStatus& r) {
             r.imported = true;
             // Negative infinity here and NaN in the playing row: both must lose the number, so a
             // check for NaN alone is not enough.
             r.clipDuration = -infinity;
         }),
         "Original speed · clip muted · commentary live"},
        {"stopped engine", EngineStatus{}, ""},
        {"buffer full for ten seconds", running(8),
         "Capture broadcast or drop a video (30s max) or JPG/PNG"},
        {"5.2 s of 8 s lead", running(5.2), "Buffering · 3s"},
        {"nothing buffered", running(0), "Buffering · 8s"},
        {"buffer not finite", running(nan), "Buffering"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ReplayPanelState::captionFor(c.status, ten), c.caption) << c.name;
    }
}

// Two of the chosen seconds are recorded after the press, so the lead that must already be
// buffered is the length minus 2: 8 s for ten, 3 s for five. That makes 5.2 s too little for ten,
// while a buffer of exactly 8 or 3 is enough.
TEST(ReplayPanelStateTest, TheCaptureButtonWaitsForTheLeadOfTheChosenLength) {
    const ReplayOptions ten{Duration::ten, Speed::slow};
    const ReplayPanelState short_ = ReplayPanelState::of(running(5.2), ten);
    EXPECT_EQ(short_.primary.action, ReplayPanelState::Action::capture);
    EXPECT_FALSE(short_.primary.enabled);
    EXPECT_EQ(short_.primary.symbol, "record.circle");
    EXPECT_FALSE(short_.primary.accent);
    EXPECT_EQ(short_.primary.help, "Capture 8 seconds before and 2 seconds after your press.");
    EXPECT_TRUE(ReplayPanelState::of(running(8), ten).primary.enabled);
    // The five-second replay needs only three seconds.
    const ReplayPanelState five = ReplayPanelState::of(running(3), {Duration::five, Speed::full});
    EXPECT_TRUE(five.primary.enabled);
    EXPECT_EQ(five.primary.help, "Capture 3 seconds before and 2 seconds after your press.");
    // Ordering comparisons with NaN are false, so a condition written as "buffered is less than
    // the lead" would not catch this; the button must still be disabled.
    EXPECT_FALSE(ReplayPanelState::of(running(nan), ten).primary.enabled);
}

TEST(ReplayPanelStateTest, AStoppedEngineLeavesAReadyClipShownButDisabled) {
    // The clip picks the action and the symbol. Stopping the engine empties the caption and
    // disables the button, but the reset stays shown.
    EngineStatus status = withClip();
    status.running = false;
    const ReplayPanelState state = ReplayPanelState::of(status, {});
    EXPECT_EQ(state.replayCaption, "");
    EXPECT_EQ(state.primary.action, ReplayPanelState::Action::play);
    EXPECT_EQ(state.primary.symbol, "play.circle.fill");
    EXPECT_FALSE(state.primary.enabled);
    EXPECT_TRUE(state.showReset);
    EXPECT_FALSE(ReplayPanelState::of(EngineStatus{}, {}).primary.enabled);
}

TEST(ReplayPanelStateTest, AStillOnAirOffersOnlyTheReturnToLive) {
    const ReplayPanelState state =
        ReplayPanelState::of(withClip([](ReplayStatus& r) { r.isStill = r.playing = true; }), {});
    // Primary is compared as one value; its two trues are the enabled and accent flags, both on
    // while the still is on air.
    EXPECT_EQ(state.primary, (ReplayPanelState::Primary{
                                 ReplayPanelState::Action::returnToLive, "stop.circle.fill", true,
                                 true, "Return to live", "Return to the live camera."}));
    EXPECT_EQ(state.boxCaption, "Return to live");
    EXPECT_FALSE(state.showReset);
    EXPECT_FALSE(state.menusEnabled);
    EXPECT_FALSE(state.previewEnabled);
    EXPECT_EQ(state.optionsLabel, "Still image");
}

TEST(ReplayPanelStateTest, AReadyClipNamesItsKindInTheButtonAndTheHelp) {
    const ReplayPanelState still =
        ReplayPanelState::of(withClip([](ReplayStatus& r) { r.isStill = true; }), {});
    EXPECT_EQ(still.boxCaption, "Show image");
    EXPECT_EQ(still.primary.label, "Show image on broadcast");
    EXPECT_EQ(still.primary.help,
              "Show this image until you press Return to Live. Commentary stays live.");
    const ReplayPanelState clip =
        ReplayPanelState::of(withClip([](ReplayStatus& r) {
                                 // The clip has five seconds at half speed while the panel is set
                                 // to ten at full, so a label built from the wrong options would
                                 // read "10s · 100%".
                                 r.capturedOptions = ReplayOptions{Duration::five, Speed::half};
                             }),
                             {Duration::ten, Speed::full});
    EXPECT_EQ(clip.boxCaption, "Play replay");
    EXPECT_EQ(clip.primary.label, "Play replay on broadcast");
    EXPECT_EQ(clip.primary.help, "Play this clip; return to capture when finished.");
    EXPECT_TRUE(clip.primary.accent);
    // The clip's own options, not the next capture's.
    EXPECT_EQ(clip.optionsLabel, "5s · 50%");
    EXPECT_TRUE(clip.previewEnabled);
    // An imported clip shows the word Clip in place of a length. With no clip at all, as in the
    // check after it, the label comes from the options passed in.
    EXPECT_EQ(
        ReplayPanelState::of(withClip([](ReplayStatus& r) { r.imported = true; }), {}).optionsLabel,
        "Clip · 100%");
    EXPECT_EQ(ReplayPanelState::of(running(), {Duration::ten, Speed::full}).optionsLabel,
              "10s · 100%");
}

TEST(ReplayPanelStateTest, WhileBusyTheBoxSaysWhatRunsAndTheMenusWait) {
    struct Case {
        std::function<void(ReplayStatus&)> set;
        const char* caption;
    };
    // With capturing and saving both set the box says "Saving…", whereas captionFor() gives its
    // capturing text for the same pair, so the two texts do not share one order of rules.
    const Case cases[] = {
        {[](ReplayStatus& r) { r.capturing = true; }, "Capturing…"},
        {[](ReplayStatus& r) { r.capturing = r.saving = true; }, "Saving…"},
        {[](ReplayStatus& r) { r.importing = true; }, "Importing…"},
    };
    for (const Case& c : cases) {
        // A fresh status for each row keeps the flags of one row out of the next.
        EngineStatus status = running();
        c.set(status.replay);
        const ReplayPanelState state = ReplayPanelState::of(status, {});
        EXPECT_TRUE(state.busy);
        EXPECT_EQ(state.boxCaption, c.caption);
        EXPECT_FALSE(state.menusEnabled) << c.caption;
        EXPECT_FALSE(state.previewEnabled) << c.caption;
    }
    EXPECT_EQ(ReplayPanelState::of(running(), {}).boxCaption, "Capture");
}

TEST(SecondCountTest, TheRecordingClockTruncatesAndNeverWraps) {
    // Minutes are not carried into hours and may pass two digits: 3725 is 62 × 60 + 5, and
    // 359999.99 is cut to 359999, which is 5999 × 60 + 59. Negative time is held at zero, and NaN
    // and both infinities become dashes.
    const std::pair<double, const char*> cases[] = {
        {0, "00:00"},        {59.9, "00:59"},      {60, "01:00"},
        {3725, "62:05"},     {-4, "00:00"},        {nan, "--:--"},
        {infinity, "--:--"}, {-infinity, "--:--"}, {359999.99, "5999:59"},
    };
    for (const auto& [seconds, text] : cases) {
        EXPECT_EQ(SecondCount::clock(seconds), text) << seconds;
    }
    // 1e300 is far beyond long long, where a plain conversion from double would be undefined, so
    // the count is held at 10 to the power of 12.
    EXPECT_EQ(SecondCount::roundedUp(1e300), 1'000'000'000'000LL);
    // Rounding -0.5 up gives zero, while NaN has no count and yields nullopt instead of a number.
    EXPECT_EQ(SecondCount::roundedUp(-0.5), 0);
    EXPECT_EQ(SecondCount::roundedUp(nan), std::nullopt);
}

}  // namespace
}  // namespace quelvo
