/*
 * Checks the live chip as a plain calculation: an input and a time go in, and a chip or nothing
 * comes out. No window or model is needed, and the tests share only a fixed time and a small
 * builder for the YouTube state.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "views/workspace/LiveChip.hpp"

namespace quelvo::window_test {
namespace {

using namespace std::chrono_literals;

// A fixed time, so the counters don't depend on the clock. It lies far enough after the epoch for
// each start time below to be later than the epoch.
const WallTime now = WallTime{} + 1'000'000s;

YouTubeControlState youtube(bool approved, const char* state) {
    YouTubeControlState control;
    control.approved = approved;
    control.state = state;
    return control;
}

TEST(LiveChipTest, TheCounterTruncatesStartsAtZeroAndNeverCapsHours) {
    struct Case {
        std::chrono::milliseconds since;
        const char* text;
    };
    // Part seconds are dropped: 61,900 ms is 61 whole seconds, so 00:01:01. The -5000 ms case puts
    // the start five seconds after now and must give zero, and 360,000,000 ms is 100 hours, which
    // takes a third digit.
    const Case cases[] = {
        {0ms, "00:00:00"},      {999ms, "00:00:00"},          {1000ms, "00:00:01"},
        {61'900ms, "00:01:01"}, {3'599'999ms, "00:59:59"},    {3'600'000ms, "01:00:00"},
        {-5000ms, "00:00:00"},  {360'000'000ms, "100:00:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(LiveChip::elapsed(now - c.since, now), c.text);
    }
}

TEST(LiveChipTest, NoOutputShowsNoChip) {
    EXPECT_FALSE(LiveChip::of({}, now).has_value());
    LiveChip::Input notLive;
    notLive.youtubeState = youtube(true, "live");  // without the verified lifecycle
    EXPECT_FALSE(LiveChip::of(notLive, now).has_value());
}

TEST(LiveChipTest, LabelColourAndCounterFollowTheOutputState) {
    struct Case {
        const char* name;
        LiveChip::Input input;
        bool live;
        const char* label;
        std::optional<std::string> counter;
        const char* help;
    };
    // Each input is copied from an earlier one and changes little, so a different chip points to
    // the fields just set. A change to one input therefore carries into those copied from it.
    LiveChip::Input first;
    first.publisherState = "connecting";
    LiveChip::Input starting;
    starting.outputStarting = true;
    LiveChip::Input reconnecting = first;
    // 75 seconds on air gives the counter 00:01:15. The start time also makes the same
    // "connecting" state read as a reconnect.
    reconnecting.onAirStartedAt = now - 75s;
    LiveChip::Input sending = reconnecting;
    sending.publisherState = "sending";
    LiveChip::Input nfhs = sending;
    nfhs.nfhs = true;
    LiveChip::Input relay = nfhs;
    // The NFHS flag stays set in this copy, so the case shows which label wins when both apply.
    relay.relayTest = true;
    LiveChip::Input preparing = sending;
    preparing.verifiedYouTubeLifecycle = true;
    LiveChip::Input youtubeLive = preparing;
    youtubeLive.youtubeState = youtube(true, "live");
    // The input still carries the 75-second on-air start, yet the expected counter is 00:00:10:
    // with the verified lifecycle it counts from this time.
    youtubeLive.youtubeLiveAt = now - 10s;
    youtubeLive.youtubeFresh = true;
    LiveChip::Input stale = youtubeLive;
    // A stale check takes away the live state and the label but not the counter.
    stale.youtubeFresh = false;
    LiveChip::Input unapproved = youtubeLive;
    unapproved.youtubeState = youtube(false, "live");
    const Case cases[] = {
        {"first connection", first, false, "CONNECTING", std::nullopt, LiveChip::sendingHelp},
        {"output starting", starting, false, "CONNECTING", std::nullopt, LiveChip::sendingHelp},
        {"reconnect", reconnecting, false, "RECONNECTING", "00:01:15", LiveChip::sendingHelp},
        {"sending", sending, true, "ON AIR", "00:01:15", LiveChip::sendingHelp},
        {"to NFHS", nfhs, true, "SENDING", "00:01:15", LiveChip::sendingHelp},
        {"relay beats NFHS", relay, true, "TO RELAY", "00:01:15", LiveChip::sendingHelp},
        {"YouTube not yet live", preparing, false, "PREPARING / CHECK STATUS", std::nullopt,
         LiveChip::youtubeHelp},
        {"YouTube live and fresh", youtubeLive, true, "ON AIR", "00:00:10", LiveChip::youtubeHelp},
        {"YouTube check gone stale", stale, false, "PREPARING / CHECK STATUS", "00:00:10",
         LiveChip::youtubeHelp},
        {"YouTube live, not approved", unapproved, false, "PREPARING / CHECK STATUS", "00:00:10",
         LiveChip::youtubeHelp},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto chip = LiveChip::of(c.input, now);
        // The chip is dereferenced right below, so an empty one has to end the test here.
        ASSERT_TRUE(chip.has_value());
        EXPECT_EQ(chip->live, c.live);
        EXPECT_EQ(chip->label, c.label);
        EXPECT_EQ(chip->counter, c.counter);
        EXPECT_EQ(chip->help, c.help);
    }
}

}  // namespace
}  // namespace quelvo::window_test
