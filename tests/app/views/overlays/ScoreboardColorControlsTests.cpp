/*
 * Checks which colour rows ScoreboardColorControls offers, which one is checked, and what a click
 * sends to the engine. Without a game the rows are the product colour and two greys; with a game
 * they are the two team colours and the product colour. Each test prepares the harness model,
 * calls present() to build the view over it, then reads the rows, swatches and the last board the
 * engine received.
 */
#include "../OverlayViewTest.hpp"
#include "model/BroadcastReset.hpp"
#include "model/ContentControls.hpp"
#include "views/overlays/ScoreboardColorControls.hpp"

namespace quelvo::window_test {
namespace {

using Choice = ScoreboardColorChoice;

class ScoreboardColorControlsTest : public OverlayViewTest<ScoreboardColorControls> {
  protected:
    ScoreboardColorControls& present() {
        return presentOver(harness.model().content(), harness.model().broadcast());
    }
    // The rows in the order they are shown.
    std::vector<Gtk::Widget*> rows() {
        std::vector<Gtk::Widget*> shown;
        // Walks the view's direct children, so the result reflects both which rows are present and
        // their order.
        for (Gtk::Widget* child = view->get_first_child(); child; child = child->get_next_sibling())
            shown.push_back(child);
        return shown;
    }
    std::vector<Gtk::Widget*> rowsOf(std::initializer_list<Choice> choices) {
        std::vector<Gtk::Widget*> expected;
        // Collects addresses, so comparing with rows() tests for the very same widgets, not for
        // equal looking ones.
        for (Choice choice : choices) expected.push_back(&view->row(choice));
        return expected;
    }
};

TEST_F(ScoreboardColorControlsTest, WithoutAGameTheProductColourAndTwoGreysAreOffered) {
    present();
    EXPECT_EQ(rows(), rowsOf({Choice::quelvo, Choice::neutralOne, Choice::neutralTwo}));
    for (Choice choice : {Choice::quelvo, Choice::neutralOne, Choice::neutralTwo}) {
        EXPECT_TRUE(view->row(choice).is_sensitive());
        EXPECT_EQ(view->row(choice).get_tooltip_text(), "Change scoreboard color");
        EXPECT_EQ(view->checked(choice), choice == Choice::quelvo);
    }
    EXPECT_EQ(view->swatch(Choice::neutralOne).fill(), ScoreboardColors::color("#272B32"));
    screenshot(*view, "scoreboard-colors-no-game");
}

TEST_F(ScoreboardColorControlsTest, AGameWithoutASecondaryColourCannotUseIt) {
    harness.loadCode("12345");
    // The first team has a colour and the second has none, which gives one usable and one disabled
    // team row.
    harness.model().content().loadScoreboardColors(ScoreboardColors("#112233", std::nullopt));
    present();
    EXPECT_EQ(rows(), rowsOf({Choice::teamOne, Choice::teamTwo, Choice::quelvo}));
    EXPECT_TRUE(view->checked(Choice::teamOne));
    Gtk::Button& secondary = view->row(Choice::teamTwo);
    EXPECT_FALSE(secondary.is_sensitive());
    EXPECT_EQ(secondary.get_tooltip_text(),
              "No saved team color is available. Use Quelvo default.");
    // The missing colour is drawn as the product colour, matching the tooltip's advice.
    EXPECT_EQ(view->swatch(Choice::teamTwo).fill(), view->swatch(Choice::quelvo).fill());
    EXPECT_EQ(view->swatch(Choice::teamOne).fill(), ScoreboardColors::color("#112233"));
    screenshot(*view, "scoreboard-colors-game-no-secondary");
    harness.model().reset().clear();
    // The view catches up with the reset through queued work, so the queue is run before the rows
    // are read.
    harness.main.runUntilIdle();
    EXPECT_EQ(rows(), rowsOf({Choice::quelvo, Choice::neutralOne, Choice::neutralTwo}));
}

TEST_F(ScoreboardColorControlsTest, ChoosingTheCurrentRowSendsTheBoardAgain) {
    present();
    click(view->row(Choice::neutralTwo));
    EXPECT_TRUE(view->checked(Choice::neutralTwo));
    EXPECT_FALSE(view->checked(Choice::quelvo));
    ASSERT_TRUE(harness.engine->lastBoard.has_value());
    EXPECT_EQ(harness.engine->lastBoard->backgroundHex, "#F2F3F5");
    // Counted after the first click, so the check below measures the second click alone: one more
    // board, although the choice did not change.
    const std::size_t boards = sent("setScoreboard");
    click(view->row(Choice::neutralTwo));
    EXPECT_EQ(sent("setScoreboard"), boards + 1);
    EXPECT_TRUE(view->checked(Choice::neutralTwo));
}

TEST_F(ScoreboardColorControlsTest, AnInvalidStoredColourShowsTheProductDefault) {
    // Stored before the view is built. It has five hex digits where the other colours here have
    // six, so the quelvo swatch falls back to #091626.
    harness.defaults->setString("quelvo.scoreboardColor", "#12345");
    present();
    EXPECT_EQ(view->swatch(Choice::quelvo).fill(), ScoreboardColors::color("#091626"));
}

}  // namespace
}  // namespace quelvo::window_test
