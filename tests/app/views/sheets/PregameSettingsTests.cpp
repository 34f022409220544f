/*
 * Checks the pregame settings view by changing the harness's model, the address field or the web
 * source's flags and then reading which controls are visible, sensitive or drawn. Where a test
 * needs the webpage kind, it chooses it in the model before the view is presented. The web double
 * keeps its calls as text in order, so a test clears that list just before the step whose calls it
 * wants to judge.
 */
#include <string>
#include <vector>

#include "../OverlayViewTest.hpp"
#include "graphics/PregameScreen.hpp"
#include "model/ContentControls.hpp"
#include "views/sheets/PregameSettings.hpp"

namespace quelvo::window_test {
namespace {

class PregameSettingsTest : public OverlayViewTest<PregameSettings> {
  protected:
    PregameSettings& present() {
        QuelvoModel& model = harness.model();
        return presentOver(model.content(), model.pregame(), model.program(), model.broadcast());
    }
    void chooseWebpage() { harness.model().content().setPregameScreen(PregameScreen::webpage); }
    // Sensitivity of the picker, the field, "Preview page" and "Close preview".
    std::vector<bool> enabled() {
        return {view->picker().get_sensitive(), view->address().get_sensitive(),
                view->previewButton().get_sensitive(), view->closeButton().get_sensitive()};
    }
    // Starts from a healthy status and changes only the pregame flag, then drains the events so
    // that the view has handled the report before a test reads it.
    void putOnProgram(bool on) {
        EngineStatus status = harness.healthyStatus();
        status.pregame = on;
        harness.report(status);
        view_test::drainEvents();
    }
};

TEST_F(PregameSettingsTest, TheDefaultKindShowsOnlyThePicker) {
    present();
    EXPECT_EQ(menuTitles(view->picker()), (std::vector<std::string>{"Default", "URL"}));
    EXPECT_FALSE(view->address().get_visible());
    EXPECT_FALSE(view->previewButton().is_drawable());
    screenshot(*view, "pregame-settings-default");
}

TEST_F(PregameSettingsTest, PreviewingAPageLoadsItAndShowsItOnceReady) {
    chooseWebpage();
    present();
    EXPECT_TRUE(view->address().get_visible());
    EXPECT_FALSE(view->previewButton().get_sensitive());
    // Blank text counts as an address here: the three spaces reach the model untrimmed and make
    // the preview button sensitive.
    view->address().set_text("   ");
    EXPECT_EQ(harness.model().content().pregameURL().get(), "   ");
    EXPECT_TRUE(view->previewButton().get_sensitive());
    view->address().set_text("https://example.org/break");
    click(view->previewButton());
    EXPECT_EQ(harness.web->calls.back(), "load https://example.org/break");
    EXPECT_EQ(view->previewButton().get_label(), "Loading\u2026");
    EXPECT_FALSE(view->previewButton().get_sensitive());
    EXPECT_TRUE(view->closeButton().get_visible());
    EXPECT_EQ(view->pagePreview(), nullptr);

    // The label and the page preview follow the two flags at once; no events are drained between
    // the assignments and the checks.
    harness.web->loadingFlag.assign(false);
    harness.web->readyFlag.assign(true);
    EXPECT_EQ(view->previewButton().get_label(), "Preview page");
    ASSERT_NE(view->pagePreview(), nullptr);
    screenshot(*view, "pregame-settings-ready");

    harness.web->calls.clear();
    // Editing the address drops the page on show. Only the first call is compared, so "stop" has
    // to come first but other calls may follow it.
    view->address().set_text("https://example.org/other");
    EXPECT_EQ(harness.web->calls.front(), "stop");
    EXPECT_EQ(view->pagePreview(), nullptr);
    EXPECT_FALSE(view->closeButton().get_visible());
}

TEST_F(PregameSettingsTest, CloseStopsTheSource) {
    chooseWebpage();
    present();
    harness.web->readyFlag.assign(true);
    // Cleared after the ready flag is raised, so the exact comparison below covers only what the
    // click causes.
    harness.web->calls.clear();
    click(view->closeButton());
    EXPECT_EQ(harness.web->calls, std::vector<std::string>{"stop"});
    EXPECT_EQ(view->pagePreview(), nullptr);
}

TEST_F(PregameSettingsTest, TheBlockIsLockedWhileTheWaitingScreenIsOnOrRequested) {
    harness.model().content().setPregameURL("https://example.org/break");
    chooseWebpage();
    present();
    // Readiness makes the close button sensitive without a click on "Preview page", so all four
    // start as true and each later false comes from the lock.
    harness.web->readyFlag.assign(true);
    EXPECT_EQ(enabled(), (std::vector<bool>{true, true, true, true}));
    putOnProgram(true);
    EXPECT_EQ(enabled(), (std::vector<bool>{false, false, false, false}));
    putOnProgram(false);
    // With the program flag back at false, the request alone locks the picker, the field and the
    // close button but leaves "Preview page" sensitive.
    setForTest(harness.model().content().waitingRequested(), true);
    EXPECT_EQ(enabled(), (std::vector<bool>{false, false, true, false}));
}

}  // namespace
}  // namespace quelvo::window_test
