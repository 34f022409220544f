/*
 * Shows the about window for made-up build information and checks its texts, icon, links and ways
 * of closing. The fixture gives each test a temporary resource folder with the icon in it, and the
 * test may change that folder before the window is built. Building turns the main loop until the
 * window has a size, so widgets can be looked up and clicked. Links go to a recording double, so
 * nothing is opened on the desktop.
 */
#include <gtest/gtest.h>
#include <gtkmm.h>
#include <gtkmm/init.h>

#include <filesystem>

#include "../../model/DesktopDoubles.hpp"
#include "app/views/ViewProbe.hpp"
#include "peers/TemporaryFolder.hpp"
#include "platform/InfoDictionary.hpp"
#include "views/components/QuelvoTheme.hpp"
#include "views/shell/QuelvoAboutView.hpp"

namespace quelvo::shell_test {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

class QuelvoAboutViewTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        gtk_init();
        Gtk::init_gtkmm_internals();
        QuelvoTheme::apply();
    }

    // The icon is copied and not used in place, so a test can delete it without touching the
    // source tree. A missing source file throws here and fails the test before its body runs.
    QuelvoAboutViewTest() {
        fs::create_directories(resources.path() / "icons");
        fs::copy_file(
            fs::path(QUELVO_SOURCE_DIR) / "share/zorvanta-quelvo/icons/zorvanta-quelvo.png",
            resources.path() / "icons" / "zorvanta-quelvo.png");
    }

    // The window as the application shows it, drawn once.
    QuelvoAboutView& show(const json& info) {
        const InfoDictionary dictionary(info);
        // A second call replaces the window, and references returned by an earlier call are then
        // no longer valid.
        view = std::make_unique<QuelvoAboutView>(QuelvoDistribution(dictionary),
                                                 QuelvoAboutView::Build{dictionary, folder}, urls);
        view->present();
        // A window can be mapped before it has been given a size, so both are waited for. The
        // count bounds the number of turns.
        for (int turn = 0; turn < 200 && !(view->get_mapped() && view->get_width() > 0); ++turn) {
            g_main_context_iteration(nullptr, TRUE);
        }
        view_test::drainEvents();
        return *view;
    }

    // Declared before the folder below, whose initial value is this path.
    peers::TemporaryFolder resources;
    // Read when the window is built, so a test that empties it has to do so before calling show.
    std::optional<fs::path> folder = resources.path();
    // Outlives the window that refers to it, since members are destroyed in reverse order.
    model_test::OpenedUrls urls;
    std::unique_ptr<QuelvoAboutView> view;
};

const json pilotBuild = {{"CFBundleShortVersionString", "1.4.0"},
                         {"CFBundleVersion", "43"},
                         {"QuelvoReleaseChannel", "private-next-pilot"},
                         {"QuelvoWebsiteURL", "https://www.zorvanta.invalid"}};

TEST_F(QuelvoAboutViewTest, ShowsTheBuildItsChannelAndTheLinesInOrder) {
    QuelvoAboutView& about = show(pilotBuild);
    EXPECT_NE(view_test::find(about, "Zorvanta Quelvo icon"), nullptr);
    EXPECT_EQ(view_test::shownTexts(about, view_test::ButtonLabels::leaveOut),
              (std::vector<std::string>{
                  "Zorvanta Quelvo", "Version 1.4.0 \u00b7 Build 43", "Release candidate",
                  "The current Quelvo release candidate. Install updates from Check for Updates "
                  "after stopping the program and saving recordings.",
                  "Your team. Your moments."}));
    view_test::screenshot(about, "QuelvoAboutView");
}

TEST_F(QuelvoAboutViewTest, MissingVersionKeysAndAnUnknownChannelShowTheirStandIns) {
    QuelvoAboutView& about = show({{"CFBundleVersion", 43}, {"QuelvoReleaseChannel", "nightly"}});
    EXPECT_EQ(view_test::shownTexts(about, view_test::ButtonLabels::leaveOut),
              (std::vector<std::string>{"Zorvanta Quelvo", "Version Preview \u00b7 Build \u2014",
                                        "Public beta",
                                        "The published Quelvo beta. Check the download page "
                                        "for the current release and supported computers.",
                                        "Your team. Your moments."}));
    // Without the maker's web site the links have nothing to open.
    for (const char* link : {"Privacy", "Terms", "Help"}) {
        EXPECT_FALSE(view_test::button(about, link).is_sensitive()) << link;
    }
}

TEST_F(QuelvoAboutViewTest, TheLinksOpenTheMakersPagesAndTheAcknowledgementsTheLicences) {
    QuelvoAboutView& about = show(pilotBuild);
    for (const char* link : {"Privacy", "Terms", "Help", "Open-source acknowledgements"}) {
        // Emitting the signal runs the click handler without pointer events or knowledge of where
        // the button lies.
        g_signal_emit_by_name(view_test::button(about, link).gobj(), "clicked");
    }
    EXPECT_EQ(urls.opened,
              (std::vector<std::string>{"https://www.zorvanta.invalid/legal/privacy",
                                        "https://www.zorvanta.invalid/legal/terms",
                                        "https://www.zorvanta.invalid/legal/contact"}));
    // The test never creates this folder: the window passes on the path under the resources
    // without needing it to exist.
    EXPECT_EQ(urls.openedFolders, (std::vector<fs::path>{resources.path() / "Licenses"}));
}

TEST_F(QuelvoAboutViewTest, WithoutAResourceFolderThereIsNoIconAndNoFolderToOpen) {
    folder.reset();
    QuelvoAboutView& about = show(pilotBuild);
    EXPECT_EQ(view_test::find(about, "Zorvanta Quelvo icon"), nullptr);
    EXPECT_EQ(view_test::shownTexts(about, view_test::ButtonLabels::leaveOut).front(),
              "Zorvanta Quelvo");
    // The button is still there without a folder, but clicking it must ask for nothing to be
    // opened.
    g_signal_emit_by_name(view_test::button(about, "Open-source acknowledgements").gobj(),
                          "clicked");
    EXPECT_TRUE(urls.openedFolders.empty());
}

TEST_F(QuelvoAboutViewTest, AMissingIconFileLeavesTheRestInPlace) {
    fs::remove(resources.path() / "icons" / "zorvanta-quelvo.png");
    QuelvoAboutView& about = show(pilotBuild);
    EXPECT_EQ(view_test::find(about, "Zorvanta Quelvo icon"), nullptr);
    // The same five lines as with the icon: a missing picture adds no message and takes no text
    // away.
    EXPECT_EQ(view_test::shownTexts(about, view_test::ButtonLabels::leaveOut).size(), 5u);
}

TEST_F(QuelvoAboutViewTest, EscapeClosesItLikeDone) {
    QuelvoAboutView& about = show(pilotBuild);
    // Return only activates the window's default, which closes nothing.
    view_test::pressKey(about, "Return");
    view_test::drainEvents();
    ASSERT_TRUE(about.get_visible());
    EXPECT_TRUE(view_test::pressKey(about, "Escape"));
    // Closing is checked after the pending events have run, and so is the check above that Return
    // left the window open.
    view_test::drainEvents();
    EXPECT_FALSE(about.get_visible());

    // The first window is closed by now, so Done is tried on a newly built one.
    QuelvoAboutView& again = show(pilotBuild);
    g_signal_emit_by_name(view_test::button(again, "Done").gobj(), "clicked");
    view_test::drainEvents();
    EXPECT_FALSE(again.get_visible());
}

}  // namespace
}  // namespace quelvo::shell_test
