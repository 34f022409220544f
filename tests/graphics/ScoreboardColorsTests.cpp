#include "graphics/ScoreboardColors.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace quelvo {
namespace {

TEST(ScoreboardColors, NormalisesValidColourTexts) {
    struct Case {
        std::string text;
        std::string hex;
    };
    const Case cases[] = {
        {"  #17365d \n", "#17365D"},
        {"#091626", "#091626"},
        {"#aBcDeF", "#ABCDEF"},
        {"\u00A0#000000\t", "#000000"},
    };
    for (const auto& c : cases) EXPECT_EQ(ScoreboardColors::validHex(c.text), c.hex) << c.text;
}

TEST(ScoreboardColors, RefusesEverythingButHashAndSixHexDigits) {
    const std::string cases[] = {
        "17365D",        "#17365",  "#17365DA", "#17365G", "#GGGGGG", "",        "#",
        "#+12345",       "#-12345", "# 12345",  "#0x1234", "##12345", "#12 345",
        "#１２３４５６",  // full-width digits
        "#12345\u0301",   // seven user-perceived characters only by a combining mark
    };
    for (const auto& text : cases) {
        EXPECT_EQ(ScoreboardColors::validHex(text), std::nullopt) << text;
    }
    EXPECT_EQ(ScoreboardColors::validHex(std::nullopt), std::nullopt);
}

TEST(ScoreboardColors, TurnsTextIntoSrgbComponents) {
    EXPECT_EQ(ScoreboardColors::color("#FF8000"), (SrgbColor{1.0, 128 / 255.0, 0.0, 1.0}));
    const SrgbColor fallback = ScoreboardColors::color("#091626");
    EXPECT_EQ(fallback, (SrgbColor{9 / 255.0, 22 / 255.0, 38 / 255.0, 1.0}));
    EXPECT_EQ(ScoreboardColors::color("teal"), fallback);
    EXPECT_EQ(ScoreboardColors::color("#+12345"), fallback);
}

TEST(ScoreboardColors, ChoosesDarkTextOnLightBackgrounds) {
    EXPECT_TRUE(ScoreboardColors::usesDarkText("#F2F3F5"));
    EXPECT_TRUE(ScoreboardColors::usesDarkText("#FFFFFF"));
    EXPECT_FALSE(ScoreboardColors::usesDarkText("#091626"));
    EXPECT_FALSE(ScoreboardColors::usesDarkText("#272B32"));
    EXPECT_FALSE(ScoreboardColors::usesDarkText("not a colour"));  // the default colour
    // Greys around the crossing of the two contrasts (L about 0.1791): #757575 has L 0.1779,
    // #767676 has L 0.1812.
    EXPECT_FALSE(ScoreboardColors::usesDarkText("#757575"));
    EXPECT_TRUE(ScoreboardColors::usesDarkText("#767676"));
}

TEST(ScoreboardColors, KeepsOnlyValidTeamColours) {
    const ScoreboardColors colors(" #a1b2c3", "#12345");
    EXPECT_EQ(colors.primary(), "#A1B2C3");
    EXPECT_EQ(colors.secondary(), std::nullopt);
    EXPECT_EQ(ScoreboardColors(), ScoreboardColors(std::nullopt, "blue"));
}

TEST(ScoreboardColors, ResolvesEachChoiceToAColour) {
    const ScoreboardColors team("#A1B2C3", "#C3B2A1");
    const ScoreboardColors none;
    struct Case {
        const ScoreboardColors& colors;
        ScoreboardColorChoice choice;
        std::string quelvo;
        std::string hex;
    };
    const Case cases[] = {
        {team, ScoreboardColorChoice::quelvo, " #112233 ", "#112233"},
        {team, ScoreboardColorChoice::quelvo, "#+12345", "#091626"},
        {team, ScoreboardColorChoice::neutralOne, "#112233", "#272B32"},
        {team, ScoreboardColorChoice::neutralTwo, "#112233", "#F2F3F5"},
        {team, ScoreboardColorChoice::teamOne, "#112233", "#A1B2C3"},
        {team, ScoreboardColorChoice::teamTwo, "#112233", "#C3B2A1"},
        {none, ScoreboardColorChoice::teamOne, "#112233", "#112233"},
        {none, ScoreboardColorChoice::teamTwo, "#112233", "#112233"},
        {none, ScoreboardColorChoice::teamTwo, "invalid", "#091626"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.colors.hex(c.choice, c.quelvo), c.hex) << rawValue(c.choice);
    }
}

TEST(ScoreboardColorChoice, HasExactRawValuesAndTitles) {
    const char* raws[] = {"quelvo", "neutralOne", "neutralTwo", "teamOne", "teamTwo"};
    const char* titles[] = {"Quelvo default", "Neutral 1", "Neutral 2", "Team color 1",
                            "Team color 2"};
    for (std::size_t i = 0; i < allScoreboardColorChoices.size(); ++i) {
        EXPECT_EQ(rawValue(allScoreboardColorChoices[i]), raws[i]);
        EXPECT_EQ(title(allScoreboardColorChoices[i]), titles[i]);
        EXPECT_EQ(scoreboardColorChoice(raws[i]), allScoreboardColorChoices[i]);
    }
    EXPECT_EQ(scoreboardColorChoice("Quelvo"), std::nullopt);
}

}  // namespace
}  // namespace quelvo
