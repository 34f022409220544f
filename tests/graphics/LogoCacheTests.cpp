#include "graphics/LogoCache.hpp"

#include <gtest/gtest.h>

#include "PictureProbes.hpp"
#include "graphics/SportsScoreboardGraphics.hpp"

namespace quelvo {
namespace {

// A real PNG whose header is rewritten to announce 20000x20000 pixels (1.6 GB decoded).
Bytes announcingHugeSize(Bytes png) {
    for (int at : {16, 20}) {
        png[std::size_t(at)] = 0;
        png[std::size_t(at) + 1] = 0;
        png[std::size_t(at) + 2] = 0x4e;
        png[std::size_t(at) + 3] = 0x20;
    }
    return png;
}

TEST(LogoCache, DecodesEachLogoOnceByContent) {
    LogoCache cache;
    const LogoFile red(solidPng(8, 4, 0xffc8102e));
    const auto first = cache.decoded(red);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->width(), 8u);
    EXPECT_EQ(cache.decoded(LogoFile(red.bytes())), first);
    const auto other = cache.decoded(LogoFile(solidPng(8, 4, 0xff0b3d91)));
    EXPECT_NE(other, first);
    EXPECT_FALSE(cache.decoded(std::nullopt));

    // The oldest entry makes way once the cache is full.
    for (int i = 0; i < int(LogoCache::capacity); ++i)
        cache.decoded(LogoFile(solidPng(2 + i, 2, 0xff000000)));
    EXPECT_NE(cache.decoded(red), first);
}

TEST(LogoCache, RefusesHostileOrBrokenFilesSoTheBoardShowsItsBadge) {
    LogoCache cache;
    const LogoFile huge(announcingHugeSize(solidPng(8, 8, 0xffc8102e)));
    EXPECT_FALSE(cache.decoded(huge));
    EXPECT_FALSE(cache.decoded(LogoFile({'G', 'I', 'F', '8', '9', 'a'})));

    Scoreboard score;
    score.style = ScoreboardStyle::sportsTV;
    score.home = "Central Valley";
    score.homePrimaryHex = "#0B3D91";
    score.homeLogo = huge;
    const StillImage image = SportsScoreboardGraphics::draw(score, false, cache);
    // The disc in the team colour instead of the logo's red, in (44, 44, 60, 60).
    EXPECT_PRED2(near, at(image, 74, 48), rgb(0x0b / 255.0, 0x3d / 255.0, 0x91 / 255.0));
}

}  // namespace
}  // namespace quelvo
