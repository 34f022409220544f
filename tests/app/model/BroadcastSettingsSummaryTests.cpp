/*
 * Pins the exact texts that BroadcastSettingsSummary derives from the current broadcast, a server
 * address or a YouTube control state. The destination tests drive a ModelHarness through game
 * loading and reset and then read the model's broadcast, so they depend on the order of those
 * steps. The connection and control line tests pass plain values straight to static functions and
 * need no model.
 */
#include <gtest/gtest.h>

#include "GameServiceDoubles.hpp"
#include "ModelHarness.hpp"
#include "model/BroadcastReset.hpp"
#include "model/BroadcastSettingsSummary.hpp"
#include "model/GameLoading.hpp"

namespace quelvo::model_test {
namespace {

using Summary = BroadcastSettingsSummary;

TEST(BroadcastSettingsSummaryTest, DestinationAndNoteFollowTheLoadedBroadcast) {
    ModelHarness h;
    EXPECT_EQ(Summary::destination(h.model().broadcast()), "YouTube");
    EXPECT_EQ(Summary::destinationNote(h.model().broadcast()), "");
    h.model().loading().createAdHoc(AdHocBroadcast::demo());
    EXPECT_EQ(Summary::destination(h.model().broadcast()), "Offline test");
    EXPECT_EQ(Summary::destinationNote(h.model().broadcast()),
              "Practice locally. Nothing is sent to YouTube.");
    // Each new broadcast is loaded after a clear, so the next text cannot come from the one before
    // it.
    h.model().reset().clear();
    h.model().loading().createAdHoc(youtubeAdHoc());
    EXPECT_EQ(Summary::destination(h.model().broadcast()), "YouTube");
    EXPECT_EQ(Summary::destinationNote(h.model().broadcast()),
              "Using the destination you entered.");
    h.model().reset().clear();
    h.loadCode("52817");
    EXPECT_EQ(Summary::destinationNote(h.model().broadcast()), "Destination set by your game.");
}

TEST(BroadcastSettingsSummaryTest, TheRelayTestBuildSaysSoEvenWithoutItsConfiguration) {
    ModelHarness h;
    // Just the two relay flags are set and nothing is loaded, so the destination changes while the
    // note stays empty.
    h.relayTestMode = true;
    h.relayConfigurationInvalid = true;
    EXPECT_EQ(Summary::destination(h.model().broadcast()), "Cloud relay test");
    EXPECT_EQ(Summary::destinationNote(h.model().broadcast()), "");
}

TEST(BroadcastSettingsSummaryTest, TheConnectionLineNamesSchemeAndPort) {
    // A port in the address wins, as with 8443. Without one, rtmps shows 443 and rtmp shows 1935.
    // 99999 is above the 65535 limit for ports and a host with a space cannot be parsed, so both
    // give no line at all.
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"rtmps://a.rtmps.youtube.com/live2", "Connection: RTMPS · port 443"},
        {"rtmp://a.rtmp.youtube.com/live2", "Connection: RTMP · port 1935"},
        {"rtmp://ingest.example:8443/app", "Connection: RTMP · port 8443"},
        {"RTMPS://ingest.example/app", "Connection: RTMPS · port 1935"},
        {"live2/key", "Connection:  · port 1935"},
        {"rtmp://host:99999/app", std::nullopt},
        {"rtmp://bad host/", std::nullopt},
    };
    for (const auto& [server, line] : cases) {
        EXPECT_EQ(Summary::connectionLine(server), line) << server;
    }
}

TEST(BroadcastSettingsSummaryTest, YouTubeControlLines) {
    // The id is cut to its first eight characters and upper-cased, so ab12cd34ef becomes AB12CD34;
    // a shorter one such as ab1 is kept whole.
    EXPECT_EQ(Summary::matchRequestLine("ab12cd34ef", true),
              "Match request AB12CD34 in Zorvanta Admin.");
    EXPECT_EQ(Summary::matchRequestLine("ab1", false), "Match request AB1 in Duviraru Doriv.");
    YouTubeControlState state{.approved = true};
    // autoEnd stays unset, which must read as unknown and not as off.
    state.autoStart = false;
    EXPECT_EQ(Summary::automationLine(state), "YouTube auto-start: off · auto-end: unknown");
    EXPECT_EQ(Summary::authorizationTitle(state, true), "YouTube controls authorized");
    state.approved = false;
    EXPECT_EQ(Summary::authorizationTitle(state, true), "Open approval page…");
    EXPECT_EQ(Summary::authorizationTitle(std::nullopt, false), "Authorize YouTube controls…");
}

}  // namespace
}  // namespace quelvo::model_test
