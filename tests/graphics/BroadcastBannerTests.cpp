/*
 * Covers the text, visibility, placement and comparison of BroadcastBanner. Most tests fill in the
 * public fields and then ask what the banner derives from them; clean() is tried directly on raw
 * strings. The expected rectangles fit a frame of 1280 by 720 whose y axis runs upwards.
 */
#include "graphics/BroadcastBanner.hpp"

#include <gtest/gtest.h>

#include <string>

#include "base/Text.hpp"

namespace quelvo {
namespace {

std::string repeated(const std::string& piece, std::size_t times) {
    std::string out;
    for (std::size_t i = 0; i < times; ++i) out += piece;
    return out;
}

TEST(BroadcastBanner, CleansALineToSingleSpaces) {
    struct Case {
        std::string text;
        std::string cleaned;
    };
    // A run of white space becomes one blank and disappears at the ends. Line separators and wide
    // blanks count too, and "\r\n" yields one blank, not two.
    const Case cases[] = {
        {"  Senior\t\tNight\n Tonight  ", "Senior Night Tonight"},
        {" \t\r\n\u2028\u00A0 ", ""},
        {"", ""},
        {"a\r\nb\u2029c\u3000d", "a b c d"},
    };
    for (const auto& c : cases) EXPECT_EQ(BroadcastBanner::clean(c.text), c.cleaned);
}

TEST(BroadcastBanner, CutsAtEightyUserPerceivedCharacters) {
    const std::string eCombining = "e\u0301";
    const std::string family = "\U0001F468\u200D\U0001F469\u200D\U0001F467";
    const std::string flag = "\U0001F1E8\U0001F1E6";
    struct Case {
        const char* name;
        std::string text;
        std::string cleaned;
    };
    // The limit counts what a reader sees as characters. The family is five code points and 18
    // bytes but one character, so 80 of them, 1440 bytes, are kept whole. A cut by bytes or code
    // points would tear such clusters apart.
    const Case cases[] = {
        {"Letters", repeated("x", 200), repeated("x", 80)},
        {"CombiningMarks", repeated(eCombining, 81), repeated(eCombining, 80)},
        {"ZwjEmoji", repeated(family, 100), repeated(family, 80)},
        {"Flags", repeated(flag, 90), repeated(flag, 80)},
        // A cluster standing across the cut is kept whole or not at all.
        {"EmojiAtTheCut", repeated("x", 79) + family + "y", repeated("x", 79) + family},
        {"MarkAtTheCut", repeated("x", 79) + eCombining + "y", repeated("x", 79) + eCombining},
        // No trim after the cut: the 80th character is the joining space.
        {"SpaceAtTheCut", repeated("x", 79) + "   tail", repeated("x", 79) + " "},
    };
    for (const auto& c : cases) {
        const std::string cleaned = BroadcastBanner::clean(c.text);
        EXPECT_EQ(cleaned, c.cleaned) << c.name;
        EXPECT_LE(text::characterCount(cleaned), 80u) << c.name;
    }
}

TEST(BroadcastBanner, StartsHiddenAtTheBottom) {
    const BroadcastBanner banner;
    EXPECT_FALSE(banner.visible);
    EXPECT_EQ(banner.position, BroadcastBanner::Position::bottom);
    EXPECT_EQ(banner.line1, "");
    EXPECT_EQ(banner.line2, "");
    EXPECT_EQ(banner.backgroundHex, "#17365D");
    EXPECT_EQ(banner.logo, std::nullopt);
}

TEST(BroadcastBanner, ShowsOnlyNonEmptyLines) {
    struct Case {
        const char* name;
        bool visible;
        std::string line1;
        std::string line2;
        std::vector<std::string> lines;
        bool isVisible;
    };
    // lines() holds the cleaned, non-empty lines whether or not the banner is switched on, as the
    // last row shows. isVisible() needs both the switch and at least one such line.
    const Case cases[] = {
        {"TwoBlankLines", true, "  ", "\t", {}, false},
        {"OnlySecondLine", true, " ", " Go  Owls ", {"Go Owls"}, true},
        {"TwoLines", true, "Senior Night", "Go Owls", {"Senior Night", "Go Owls"}, true},
        {"SwitchedOff", false, "Senior Night", "", {"Senior Night"}, false},
    };
    for (const auto& c : cases) {
        BroadcastBanner banner;
        banner.visible = c.visible;
        banner.line1 = c.line1;
        banner.line2 = c.line2;
        EXPECT_EQ(banner.lines(), c.lines) << c.name;
        EXPECT_EQ(banner.isVisible(), c.isVisible) << c.name;
    }
}

TEST(BroadcastBanner, StandsThirtyTwoPixelsFromTheFrameEdges) {
    struct Case {
        BroadcastBanner::Position position;
        std::string line1;
        std::string line2;
        Rect rect;
    };
    // The width is 1280 - 2 * 32 = 1216. Two lines take a height of 102, and one line or none
    // takes 66. At the top, y is the lower edge: 720 - 32 - 102 = 586, or 720 - 32 - 66 = 622 for
    // one line.
    const Case cases[] = {
        {BroadcastBanner::Position::top, "One", "Two", {32, 586, 1216, 102}},
        {BroadcastBanner::Position::bottom, "One", "Two", {32, 32, 1216, 102}},
        {BroadcastBanner::Position::top, "One", "", {32, 622, 1216, 66}},
        {BroadcastBanner::Position::bottom, "", "Two", {32, 32, 1216, 66}},
        {BroadcastBanner::Position::bottom, "", "", {32, 32, 1216, 66}},
    };
    for (const auto& c : cases) {
        BroadcastBanner banner;
        banner.position = c.position;
        banner.line1 = c.line1;
        banner.line2 = c.line2;
        EXPECT_EQ(banner.rect(), c.rect) << c.line1 << "/" << c.line2;
    }
}

TEST(BroadcastBanner, ComparesTextsCanonicallyAndLogosByByte) {
    BroadcastBanner a;
    BroadcastBanner b;
    // The same word with one code point for the accented letter and then with a separate accent:
    // the bytes differ, but the banners must be equal.
    a.line1 = "Caf\u00E9";
    b.line1 = "Cafe\u0301";
    EXPECT_EQ(a, b);
    // The lines still compare equal, so the last byte of the logos alone makes the difference.
    a.logo = LogoFile({1, 2, 3});
    b.logo = LogoFile({1, 2, 4});
    EXPECT_NE(a, b);
}

TEST(BroadcastBanner, NamesItsPositions) {
    EXPECT_EQ(rawValue(BroadcastBanner::Position::top), "top");
    EXPECT_EQ(title(BroadcastBanner::Position::top), "Top");
    EXPECT_EQ(title(BroadcastBanner::Position::bottom), "Bottom");
    EXPECT_EQ(bannerPosition("bottom"), BroadcastBanner::Position::bottom);
    // Raw values are matched by case, so the display title "Top" is not accepted in place of
    // "top".
    EXPECT_EQ(bannerPosition("Top"), std::nullopt);
}

}  // namespace
}  // namespace quelvo
