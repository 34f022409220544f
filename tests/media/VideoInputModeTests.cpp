/*
 * Holds the list of video input modes against a table of raw values, titles and frame durations,
 * in list order, and checks that a raw value leads back to its mode.
 */
#include "media/VideoInputMode.hpp"

#include <gtest/gtest.h>

#include <optional>

namespace quelvo {
namespace {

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
    // Must stop the test on a mismatch, because the loop uses one index for both lists.
    ASSERT_EQ(allVideoInputModes.size(), std::size(rows));
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const VideoInputMode mode = allVideoInputModes[i];
        EXPECT_EQ(rawValue(mode), rows[i].raw);
        EXPECT_EQ(title(mode), rows[i].title);
        EXPECT_EQ(frameDuration(mode), rows[i].duration);
        // The automatic mode has no fixed duration and so no rate; 1001/60000 gives 60000 / 1001 =
        // 59.94006.
        if (rows[i].duration) {
            EXPECT_NEAR(rows[i].duration->rate(), rows[i].rate, 0.00001);
        }
        EXPECT_EQ(videoInputModeFromRaw(rows[i].raw), mode);
    }
    // Near misses in letter case, a trailing space or the format show that only exact text
    // matches.
    for (const char* text :
         {"", "Automatic", "hd1080p60 ", "hd1080i5994", "hd720p60", "hd1080p24"}) {
        EXPECT_EQ(videoInputModeFromRaw(text), std::nullopt) << text;
    }
}

}  // namespace
}  // namespace quelvo
