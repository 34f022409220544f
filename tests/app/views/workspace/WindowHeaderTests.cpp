/*
 * Checks the window's header row against a real model on test doubles: the route on its settings
 * label, its logo, its settings button, its on-air chip and the width the row asks for. The
 * fixture places one WindowHeader in a Gtk::Window, and its tests call show() first, because
 * header is null until then. They then act from either end, clicking widgets and reading the
 * harness's view flags, or setting the model's published values and reading the widgets. On-air
 * time comes from the harness's own clock, so a test reaches an hour without waiting for it.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>

#include "../../model/ModelHarness.hpp"
#include "../WindowDoubles.hpp"
#include "model/BroadcastState.hpp"
#include "model/BuildFeatures.hpp"
#include "model/OutputControl.hpp"
#include "views/workspace/WindowHeader.hpp"

namespace quelvo::window_test {
namespace {

using namespace std::chrono_literals;
using model_test::ModelHarness;

const std::filesystem::path icon =
    QUELVO_SOURCE_DIR "/share/zorvanta-quelvo/icons/zorvanta-quelvo.png";

// The cases fix an order of precedence. A local-only program wins even with the relay test on, as
// in the first row, and the relay test hides the provider, so "NFHS" is missing from the second
// label. Only with both off is the provider named, in capitals: "YouTube" gives "YOUTUBE".
TEST(WindowHeaderRouteTest, TheSettingsLabelNamesWhereTheProgramGoes) {
    struct Case {
        bool localOnly, relayTest;
        const char* provider;
        const char* label;
    };
    const Case cases[] = {
        {true, true, "YouTube", "SETTINGS: LOCAL TEST"},
        {false, true, "NFHS", "SETTINGS: LOCAL → RELAY TEST"},
        {false, false, "NFHS", "SETTINGS: LOCAL → NFHS"},
        {false, false, "YouTube", "SETTINGS: LOCAL → YOUTUBE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(WindowHeader::settingsLabel(c.localOnly, c.relayTest, c.provider), c.label);
    }
}

class WindowHeaderTest : public ::testing::Test {
  protected:
    // Runs before the first fixture is constructed, which matters because window is a plain member
    // and GTK has to be started before any widget is made.
    static void SetUpTestSuite() { startGtk(); }
    // The header is taken out of the window before it is freed, so the window is never left with a
    // child that is gone. Both steps allow for a test that has already unset the child.
    void TearDown() override {
        window.unset_child();
        header.reset();
        window.destroy();
    }

    // Returns void because the ASSERT macros can only be used in a function that does. The header
    // takes references into the harness, so the harness has to outlive it.
    void show(std::vector<std::filesystem::path> logos) {
        header = std::make_unique<WindowHeader>(
            harness.model().broadcast(), harness.model().output(), harness.model().youtube(),
            harness.model().features().layoutPreview, harness.window, *harness.wallClock, logos);
        window.set_child(*header);
        window.set_default_size(1240, 90);
        window.present();
        // present() only asks for the window. The main loop has to run before the row is mapped,
        // and the clicks and screenshots that follow need it on screen.
        ASSERT_TRUE(iterateUntil([&] { return header->get_mapped(); }));
    }

    // Declaration order matters here: actions is built from the harness, and installed from window
    // and actions. Members are destroyed in reverse, so each goes before what it was built from.
    ModelHarness harness;
    Gtk::Window window;
    BroadcastActions actions{harness.model(), nullptr, harness.window.showScorekeeper};
    TestWindowActions installed{window, actions};
    std::unique_ptr<WindowHeader> header;
};

TEST_F(WindowHeaderTest, TheLogoIsTheFirstCandidateThatLoadsAndOpensAbout) {
    const std::filesystem::path notImage =
        std::filesystem::temp_directory_path() / "quelvo-header-not-an-image.png";
    // The stream is a temporary, so the file is written out and closed at the end of this
    // statement, before the header tries to read it.
    std::ofstream(notImage) << "not a picture";
    // The first path does not exist, the second exists but holds no picture, and only the third
    // loads. The middle one shows that finding a file is not enough to choose it.
    show({"/nonexistent/kq-logo.png", notImage, icon});
    ASSERT_NE(header->logo(), nullptr);
    EXPECT_EQ(accessibleMismatch(const_cast<Gtk::Button&>(*header->logo()),
                                 Gtk::Accessible::Property::LABEL, "About Zorvanta Quelvo"),
              "");
    click(const_cast<Gtk::Button&>(*header->logo()));
    EXPECT_TRUE(harness.window.showAbout.get());
    Gtk::Widget* settings = view_test::find(*header, "Broadcast settings");
    ASSERT_NE(settings, nullptr);
    click(*settings);
    EXPECT_TRUE(harness.window.showBroadcastSettings.get());
    std::filesystem::remove(notImage);
}

// The settings button names the window's settings action, which the menu's item and its
// shortcut name too: running it is pressing the button, and an update session holds neither
// back, as it holds the broadcast menu's settings.
TEST_F(WindowHeaderTest, TheSettingsButtonIsTheWindowsSettingsActionWhichAnUpdateLeaves) {
    show({icon});
    Gtk::Widget* settings = view_test::find(*header, "Broadcast settings");
    ASSERT_NE(settings, nullptr);
    // The "win." prefix is looked up from the header through its ancestors, so this works only
    // while the header sits in the window.
    header->activate_action("win.settings");
    EXPECT_TRUE(harness.window.showBroadcastSettings.get());
    // Lowered again so that the true read at the end can only come from the click made during the
    // update session.
    harness.window.showBroadcastSettings.assign(false);
    harness.model().broadcast().setUpdateSessionActive(true);
    EXPECT_FALSE(installed.group().get_action_enabled("broadcast-settings"));
    EXPECT_TRUE(installed.group().get_action_enabled("settings"));
    EXPECT_TRUE(settings->get_sensitive());
    click(*settings);
    EXPECT_TRUE(harness.window.showBroadcastSettings.get());
}

TEST_F(WindowHeaderTest, WithoutALoadableLogoTheRowStartsWithTheTitle) {
    show({"/nonexistent/kq-logo.png"});
    EXPECT_EQ(header->logo(), nullptr);
    // The cast gives null if the row starts with anything but a box, such as the logo's button, so
    // the assertion also covers the order of the children.
    auto* first = dynamic_cast<Gtk::Box*>(header->get_first_child());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(static_cast<Gtk::Label*>(first->get_first_child())->get_text(), "Zorvanta Quelvo");
}

TEST_F(WindowHeaderTest, TheChipAppearsWithOutputAndCountsEachSecond) {
    show({icon});
    EXPECT_FALSE(header->chip().get_visible());
    const OutputControl& output = harness.model().output();
    // 3599 seconds is 59 minutes and 59 seconds, one short of the hour, so a single further second
    // also tests the carry into the hours, from 00:59:59 to 01:00:00.
    setForTest(output.onAirStartedAt(), harness.wallClock->now() - 3599s);
    PublisherStatus sending;
    sending.state = "sending";
    setForTest(output.publisherStatus(), sending);
    ASSERT_TRUE(header->chip().get_visible());
    EXPECT_EQ(header->chip().label().get_text(), "ON AIR");
    EXPECT_EQ(header->chip().counter().get_text(), "00:59:59");
    EXPECT_TRUE(header->chip().has_css_class("live"));
    EXPECT_EQ(header->chip().get_tooltip_text(), LiveChip::sendingHelp);
    screenshot(*header, "header-on-air");

    harness.wallClock->advance(1s);
    ASSERT_TRUE(iterateUntil([&] { return header->chip().counter().get_text() == "01:00:00"; }, 5));

    PublisherStatus reconnecting;
    reconnecting.state = "connecting";
    // The start time is still set, so a publisher that is connecting reads as coming back and not
    // as a first connection.
    setForTest(output.publisherStatus(), reconnecting);
    EXPECT_EQ(header->chip().label().get_text(), "RECONNECTING");
    EXPECT_TRUE(header->chip().has_css_class("waiting"));
    EXPECT_FALSE(header->chip().has_css_class("live"));

    // The test never clears the start time, so it is the publisher's status that hides the chip.
    setForTest(output.publisherStatus(), PublisherStatus{});
    EXPECT_FALSE(header->chip().get_visible());
}

// As the window's one bar, with the menus, the window buttons and a chip with its counter, the
// row fits the default window whole and never pushes the smallest one wider: there the route
// on the settings button gives way, whole in its tooltip, and the chip stays whole.
TEST_F(WindowHeaderTest, AsTheWindowsBarTheRowFitsTheSmallestWindowWithTheChipShown) {
    show({icon});
    auto menu = Gio::Menu::create();
    for (const char* title : {"Zorvanta Quelvo", "Quelvo", "Help"}) {
        menu->append_submenu(title, Gio::Menu::create());
    }
    Gtk::PopoverMenuBar menus(menu);
    header->holdWindowBar(menus);
    const OutputControl& output = harness.model().output();
    setForTest(output.onAirStartedAt(), harness.wallClock->now() - 3599s);
    PublisherStatus reconnecting;
    reconnecting.state = "connecting";
    setForTest(output.publisherStatus(), reconnecting);
    ASSERT_EQ(header->chip().label().get_text(), "RECONNECTING");
    int minimum = 0, natural = 0, ignored = 0;
    // The -1 leaves the height open. The last two results are baselines, which a horizontal
    // measurement does not use, so both go to one throwaway variable.
    header->measure(Gtk::Orientation::HORIZONTAL, -1, minimum, natural, ignored, ignored);
    EXPECT_LE(minimum, 1120);
    EXPECT_LE(natural, 1240);
    window.set_default_size(1120, 90);
    // The new size takes effect only as the main loop lays the window out. Waiting until the
    // header is at most 1072 wide keeps the ellipsis check from reading the earlier, wider layout.
    ASSERT_TRUE(iterateUntil([&] { return header->get_width() <= 1120 - 48; }));
    screenshot(*header, "header-window-bar-reconnecting");
    EXPECT_FALSE(header->chip().label().get_layout()->is_ellipsized());
    Gtk::Widget* settings = view_test::find(*header, "Broadcast settings");
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->get_tooltip_text(), "SETTINGS: LOCAL → YOUTUBE");
    // menus is a local and is destroyed before TearDown runs, so the row that was given it leaves
    // the window here, while both still exist.
    window.unset_child();
}

}  // namespace
}  // namespace quelvo::window_test
