/*
 * Checks when banner edits reach the broadcast engine, using a harness whose clock the tests
 * advance by hand. A test edits the draft or presses a control, then compares the on-air banner
 * and the number of banners the engine double has received. Draft text waits for a pause in
 * typing, whereas showing, moving, recolouring and loading a game take effect within the call.
 * Counts are compared with an earlier reading, so banners sent during set-up do not matter.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "ModelHarness.hpp"
#include "graphics/GameScoreboard.hpp"
#include "model/BannerState.hpp"
#include "model/BroadcastState.hpp"
#include "model/ContentControls.hpp"
#include "model/GameLoading.hpp"

namespace quelvo::model_test {
namespace {

using namespace std::chrono_literals;
using Position = BroadcastBanner::Position;

class BannerStateTest : public ::testing::Test {
  protected:
    BannerState& banner() { return harness.model().banner(); }
    const BroadcastBanner& onAir() { return banner().banner().get(); }
    void advance(Nanoseconds by) { harness.main.advance(by); }
    // Starts from the current draft, so its position is kept, and replaces both lines: leaving out
    // line2 empties it. Queued work runs here, but the typing pause is left to advance().
    void type(const std::string& line1, const std::string& line2 = "") {
        BroadcastBanner draft = banner().bannerDraft().get();
        draft.line1 = line1;
        draft.line2 = line2;
        banner().setBannerDraft(std::move(draft));
        harness.main.runUntilIdle();
    }
    std::size_t sent() { return harness.engine->banners.size(); }

    ModelHarness harness;
};

TEST_F(BannerStateTest, TypingWithShortPausesGoesOnAirOnceAfterTheLastKeystroke) {
    // Reaches the model before the first count, so anything sent on the way belongs to the
    // baseline.
    banner();
    const std::size_t before = sent();
    std::string text;
    // Five edits 2.5 s apart against a pause of 3 s: a timer started by the first edit and not
    // restarted would fire in the second gap and break the count.
    for (int key = 0; key <= 4; ++key) {
        text += "Go ";
        type(text);
        advance(2500ms);
    }
    EXPECT_EQ(sent(), before);
    // The last edit is already 2.5 s old, so this stops one nanosecond short of 3 s.
    advance(500ms - 1ns);
    EXPECT_EQ(sent(), before);
    advance(1ns);
    ASSERT_EQ(sent(), before + 1);
    EXPECT_EQ(onAir().line1, "Go Go Go Go Go");
    // Typed text alone never shows a hidden banner.
    EXPECT_FALSE(onAir().visible);
    advance(10s);
    EXPECT_EQ(sent(), before + 1);
}

TEST_F(BannerStateTest, ShowingCancelsThePendingTextUpdate) {
    type("Halftime");
    advance(1s);
    banner().showBanner();
    ASSERT_TRUE(onAir().visible);
    EXPECT_EQ(onAir().line1, "Halftime");
    const std::size_t shown = sent();
    // One second had passed before showing, so the replaced update would have fallen due exactly
    // here.
    advance(2s);
    advance(5s);
    EXPECT_EQ(sent(), shown);
}

TEST_F(BannerStateTest, LinesAreCleanedWithoutCuttingACharacter) {
    const std::string family = "\U0001F468\u200D\U0001F469\u200D\U0001F467";
    struct Case {
        const char* name;
        std::string typed;
        std::string shown;
    };
    // White space runs become one space and the ends are trimmed before the cut at 80 characters,
    // so the last case keeps its final space. Characters are counted as a reader sees them: 79
    // letters plus the family make 80, though the family alone is five code points.
    const Case cases[] = {
        {"white space of every kind", " Go\t\tTigers\u00A0\u00A0Home \n", "Go Tigers Home"},
        {"a joined emoji as the 80th character", std::string(79, 'x') + family + "yz",
         std::string(79, 'x') + family},
        {"line breaks in the middle", "Senior\r\nNight\u2028on\nair", "Senior Night on air"},
        {"a line break as the 80th character", std::string(79, 'x') + "\r\nyz",
         std::string(79, 'x') + " "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        type(c.typed, c.typed);
        advance(BannerState::typingPause);
        EXPECT_EQ(onAir().line1, c.shown);
        EXPECT_EQ(onAir().line2, c.shown);
    }
}

TEST_F(BannerStateTest, APositionInTheDraftAloneChangesNothingOnAir) {
    banner();
    const std::size_t before = sent();
    BroadcastBanner draft = banner().bannerDraft().get();
    draft.position = Position::top;
    banner().setBannerDraft(draft);
    advance(5s);
    EXPECT_EQ(sent(), before);
    EXPECT_EQ(onAir().position, Position::bottom);
}

TEST_F(BannerStateTest, ALineRewrittenInAnotherUnicodeFormChangesNothingOnAir) {
    type("Caf\u00E9", "Go \u00C5sa");
    advance(BannerState::typingPause);
    const std::size_t before = sent();
    // The accents are now combining marks: other bytes, but canonically equal text, so comparing
    // bytes would send a needless banner.
    type("Cafe\u0301", "Go A\u030Asa");
    advance(5s);
    EXPECT_EQ(sent(), before);
    EXPECT_EQ(onAir().line1, "Caf\u00E9");
}

TEST_F(BannerStateTest, PositionButtonsShowHideAndMove) {
    type("Senior night");
    banner().selectBannerPosition(Position::top);
    EXPECT_TRUE(onAir().visible);
    EXPECT_EQ(onAir().position, Position::top);
    EXPECT_EQ(onAir().line1, "Senior night");

    banner().selectBannerPosition(Position::bottom);
    EXPECT_TRUE(onAir().visible);
    EXPECT_EQ(onAir().position, Position::bottom);

    // Choosing the position already on air hides the banner; the draft keeps that position.
    banner().selectBannerPosition(Position::bottom);
    EXPECT_FALSE(onAir().visible);
    EXPECT_EQ(banner().bannerDraft()->position, Position::bottom);
    EXPECT_EQ(harness.engine->banners.back(), onAir());
}

TEST_F(BannerStateTest, TeamColoursRecolourEvenAHiddenBanner) {
    harness.model().content().loadScoreboardColors(
        scoreboardColorsOf(SchoolColors{"#112233", "#445566"}));
    EXPECT_EQ(banner().bannerColorChoice().get(), ScoreboardColorChoice::teamOne);
    EXPECT_FALSE(onAir().visible);
    EXPECT_EQ(onAir().backgroundHex, "#112233");
    banner().setBannerColorChoice(ScoreboardColorChoice::teamTwo);
    EXPECT_EQ(onAir().backgroundHex, "#445566");

    // No home logo is loaded, so none goes on the banner.
    banner().setBannerShowLogo(true);
    EXPECT_FALSE(onAir().logo.has_value());

    // Empty colours take teamTwo away, so the choice falls back as well as the background.
    harness.model().content().loadScoreboardColors(ScoreboardColors());
    EXPECT_EQ(banner().bannerColorChoice().get(), ScoreboardColorChoice::quelvo);
    EXPECT_EQ(onAir().backgroundHex, "#091626");
}

TEST_F(BannerStateTest, LoadingAGameResetsTheBannerAndDropsPendingText) {
    type("Old game");
    banner().showBanner();
    // Leaves an update pending behind a visible banner; unless loading cancels it, this text would
    // return after the reset.
    type("Typed late");
    banner().setBannerShowLogo(true);
    harness.model().broadcast().setGameCode("52817");
    harness.model().loading().loadGame();
    EXPECT_FALSE(onAir().visible);
    EXPECT_EQ(onAir().line1, "");
    EXPECT_EQ(banner().bannerDraft()->line1, "");
    EXPECT_FALSE(banner().bannerShowLogo().get());
    const std::size_t reset = sent();
    advance(5s);
    EXPECT_EQ(sent(), reset);
}

}  // namespace
}  // namespace quelvo::model_test
