/*
 * Checks the scoreboard colour setting from the colour well to the engine: how a colour becomes
 * hex text, and what a choice stores, shows and sends. `pick` stands in for the operator, after
 * which the stored defaults, the model, the last board sent and the well itself must agree.
 */
#include <limits>

#include "../OverlayViewTest.hpp"
#include "graphics/ScoreboardColors.hpp"
#include "model/ContentControls.hpp"
#include "views/components/QuelvoScoreboardColorSetting.hpp"

namespace quelvo::window_test {
namespace {

Gdk::RGBA rgba(double red, double green, double blue, double alpha = 1) {
    Gdk::RGBA colour;
    colour.set_rgba(red, green, blue, alpha);
    return colour;
}

class QuelvoScoreboardColorSettingTest : public OverlayViewTest<QuelvoScoreboardColorSetting> {
  protected:
    // The operator's choice in the colour panel.
    void pick(const Gdk::RGBA& colour) {
        view->well().set_rgba(colour);
        // Setting the colour from code does not emit this signal, which GTK keeps for a choice by
        // the user, so it is emitted by hand.
        g_signal_emit_by_name(view->well().gobj(), "color-set");
    }
};

// Components outside 0 to 1 are clamped, so 1.5 gives FF and -0.25 gives 00, while a NaN or
// infinite one gives no hex at all.
TEST(QuelvoScoreboardColorSettingHex, ComponentsRoundHalvesAwayFromZeroAndDropOpacity) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    const struct {
        Gdk::RGBA colour;
        std::optional<std::string> hex;
    } cases[] = {
        {rgba(0, 0, 0), "#000000"},
        {rgba(1, 1, 1, 0.2), "#FFFFFF"},
        // 127.5 rounds up, 63.75 up and 191.25 down.
        {rgba(0.5, 0.25, 0.75), "#8040BF"},
        {rgba(1.5, -0.25, 0), "#FF0000"},
        {rgba(0.2, 0.4, 0.6, 0.2), "#336699"},
        {rgba(nan, 0, 0), std::nullopt},
        {rgba(0, infinity, 0), std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(QuelvoScoreboardColorSetting::hexOf(c.colour), c.hex) << c.colour.to_string();
    }
}

TEST_F(QuelvoScoreboardColorSettingTest, ATranslucentChoiceIsStoredOpaqueAndShownSo) {
    presentOver(harness.model().content());
    // Counted after presenting, so boards sent while the view was set up do not blur the check for
    // exactly one more.
    const std::size_t boards = sent("setScoreboard");
    pick(rgba(0.2, 0.4, 0.6, 0.2));
    EXPECT_EQ(stored().value("quelvo.scoreboardColor", ""), "#336699");
    EXPECT_EQ(harness.model().content().quelvoScoreboardColor().get(), "#336699");
    EXPECT_EQ(sent("setScoreboard"), boards + 1);
    EXPECT_EQ(harness.engine->lastBoard->backgroundHex, "#336699");
    EXPECT_EQ(view->well().get_rgba(), rgba(0.2, 0.4, 0.6));
    screenshot(*view, "quelvo-scoreboard-color");
}

TEST_F(QuelvoScoreboardColorSettingTest, AnInvalidStoredColourShowsTheDefaultAndStaysUntilChosen) {
    // Stored before the view is presented, so that it meets the unusable value on its first
    // reading.
    harness.defaults->setString("quelvo.scoreboardColor", "navy");
    presentOver(harness.model().content());
    const SrgbColor fallback = ScoreboardColors::color("#091626");
    EXPECT_EQ(view->well().get_rgba(), rgba(fallback.red, fallback.green, fallback.blue));
    // Showing the default must not write it back over the stored text.
    EXPECT_EQ(stored().value("quelvo.scoreboardColor", ""), "navy");
}

}  // namespace
}  // namespace quelvo::window_test
