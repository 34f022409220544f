/*
 * Checks the path from colour text to a scoreboard colour: parsing, the choice of dark or light
 * text, the filtering of team colours and the resolving of a choice to hex text. Unusable text
 * ends as the default #091626, except that a bad team colour is dropped, so that resolving can try
 * the quelvo colour before the default.
 */
#include "graphics/ScoreboardColors.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace quelvo {
namespace {

TEST(ScoreboardColors, TurnsTextIntoSrgbComponents) {
    EXPECT_EQ(ScoreboardColors::color("#FF8000"), (SrgbColor{1.0, 128 / 255.0, 0.0, 1.0}));
    const SrgbColor fallback = ScoreboardColors::color("#091626");
    EXPECT_EQ(fallback, (SrgbColor{9 / 255.0, 22 / 255.0, 38 / 255.0, 1.0}));
    EXPECT_EQ(ScoreboardColors::color("teal"), fallback);
    // Has the right length, but a sign is not a hex digit. A general number parser would accept
    // +12345.
    EXPECT_EQ(ScoreboardColors::color("#+12345"), fallback);
}

// Contrast with white is 1.05 / (L + 0.05) and with black (L + 0.05) / 0.05. They are equal at L =
// sqrt(0.0525) - 0.05, about 0.1791; above that, dark text reads better.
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
    // The space is trimmed and the letters become upper case; five digits are too few, so the
    // second colour is absent.
    const ScoreboardColors colors(" #a1b2c3", "#12345");
    EXPECT_EQ(colors.primary(), "#A1B2C3");
    EXPECT_EQ(colors.secondary(), std::nullopt);
    EXPECT_EQ(ScoreboardColors(), ScoreboardColors(std::nullopt, "blue"));
}

TEST(ScoreboardColors, ResolvesEachChoiceToAColour) {
    const ScoreboardColors team("#A1B2C3", "#C3B2A1");
    const ScoreboardColors none;
    struct Case {
        // A reference, so team and none have to outlive the table.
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
    // The neutrals ignore both the team and the quelvo text. A missing team colour falls back to
    // the quelvo text, and from "invalid" on to #091626.
    for (const auto& c : cases) {
        EXPECT_EQ(c.colors.hex(c.choice, c.quelvo), c.hex) << rawValue(c.choice);
    }
}

TEST(ScoreboardColorChoice, HasExactRawValuesAndTitles) {
    const char* raws[] = {"quelvo", "neutralOne", "neutralTwo", "teamOne", "teamTwo"};
    const char* titles[] = {"Quelvo default", "Neutral 1", "Neutral 2", "Team color 1",
                            "Team color 2"};
    // Both arrays follow the order of allScoreboardColorChoices and must grow with it, since the
    // loop takes its bound from there.
    for (std::size_t i = 0; i < allScoreboardColorChoices.size(); ++i) {
        EXPECT_EQ(rawValue(allScoreboardColorChoices[i]), raws[i]);
        EXPECT_EQ(title(allScoreboardColorChoices[i]), titles[i]);
        EXPECT_EQ(scoreboardColorChoice(raws[i]), allScoreboardColorChoices[i]);
    }
    EXPECT_EQ(scoreboardColorChoice("Quelvo"), std::nullopt);
}

}  // namespace
}  // namespace quelvo
