#include <gtest/gtest.h>
#include <gtkmm.h>

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>

#include "app/views/ViewProbe.hpp"
#include "peers/SecretStoreTest.hpp"
#include "peers/TemporaryFolder.hpp"
#include "platform/GLibMainExecutor.hpp"
#include "platform/InMemoryDefaultsStore.hpp"
#include "relay/KeychainRelayCredentialStorage.hpp"
#include "relay/RelayFixtures.hpp"
#include "scorekeeper/QuelvoDeviceScorekeeperPanel.hpp"
#include "scorekeeper/ScorekeeperPanel.hpp"
#include "scoring/ScorekeeperNavigation.hpp"
#include "scoring/ScoringServiceStandIn.hpp"

namespace quelvo {
namespace {

using nlohmann::json;
using peers::StandInReply;

// The literals are dereferenced unchecked, so they must stay well-formed. The two games differ in
// their first digit, which is enough for selecting the second to count as another game.
const Uuid game = *Uuid::parse("6f1c2a3b-4d5e-4f60-8172-93a4b5c6d7e8");
const Uuid otherGame = *Uuid::parse("7f1c2a3b-4d5e-4f60-8172-93a4b5c6d7e8");
const Uuid team = *Uuid::parse("6b0c8f3e-2d4a-4f1b-9c7e-5a3d2e1f0b9c");
const std::string scopeID = "north-1";

// Finding a widget is not enough, because a hidden one is still in the tree. is_drawable asks that
// it be both visible and mapped, so this also gives false while the window itself is not shown.
bool visible(Gtk::Widget& root, const std::string& name) {
    Gtk::Widget* widget = view_test::find(root, name);
    return widget && widget->is_drawable();
}

// The page panel over a real browser that loads nothing unless a test opens a link.
class ScorekeeperPanelTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { view_test::startGtk(); }
    void TearDown() override {
        // Takes the panel out of the window first, so that the window no longer holds it when it
        // is destroyed. The browser goes last because the panel was built on a reference to it.
        window.unset_child();
        panel.reset();
        browser.reset();
    }

    // Builds browser, panel and window in that order and returns once the panel is mapped; before
    // that, visible would give false for everything. An accessControl passed in is moved into the
    // panel.
    void present(bool deviceOnly, std::unique_ptr<Gtk::Widget> accessControl = nullptr) {
        browser = std::make_unique<ScorekeeperBrowser>(
            deviceOnly, std::string(ScorekeeperNavigation::liveHost), preferences, main,
            websiteData.path().string());
        // A game is selected, but that loads no page: the panel still shows its placeholder until
        // a link is opened.
        browser->selectGame(game);
        panel = std::make_unique<ScorekeeperPanel>(
            *browser,
            ScorekeeperPanel::Actions{[this] { ++browserOpened; }, [this] { ++returned; }, {}},
            std::move(accessControl));
        window.set_default_size(720, 420);
        window.set_child(*panel);
        window.present();
        ASSERT_TRUE(view_test::iterateUntil([&] { return panel->get_mapped(); }));
    }
    // Looks in the panel and not in the window, so the field can be read while it is hidden and
    // even after the panel has left the window. The result of find is dereferenced unchecked, so
    // the panel must exist.
    Gtk::Entry& linkField() {
        return dynamic_cast<Gtk::Entry&>(
            *view_test::find(*panel, "Zorvanta scoring or email sign-in link"));
    }
    Gtk::Button& openLink() { return view_test::button(*panel, "Open link"); }

    // The browser is given the executor, the preferences and the data folder, so they are declared
    // before it and outlive it.
    GLibMainExecutor main;
    InMemoryDefaultsStore preferences;
    peers::TemporaryFolder websiteData;
    Gtk::Window window;
    std::unique_ptr<ScorekeeperBrowser> browser;
    std::unique_ptr<ScorekeeperPanel> panel;
    int browserOpened = 0;
    int returned = 0;
};

TEST_F(ScorekeeperPanelTest, DeviceOnlyHasNoAccessEntryAndTheSizeMenuZoomsWithoutAPage) {
    present(true);
    // A null result means that no such widget exists at all, which is stricter than hidden. The
    // link field below is tested with visible instead, so it may exist as long as it does not
    // show.
    EXPECT_FALSE(view_test::find(*panel, "Access"));
    EXPECT_FALSE(view_test::find(*panel, "Manage access\u2026"));
    EXPECT_FALSE(visible(*panel, "Zorvanta scoring or email sign-in link"));
    EXPECT_TRUE(view_test::shows(*panel, "Load a Zorvanta game to keep score here."));

    auto* size =
        dynamic_cast<Gtk::MenuButton*>(view_test::find(*panel, "Scorekeeper display size"));
    ASSERT_NE(size, nullptr);
    EXPECT_EQ(size->get_label(), "85%");
    EXPECT_EQ(size->get_tooltip_text(), "Resize scoring controls without reloading the game");
    // An empty string means that the accessible label matches; otherwise the text describes the
    // difference and shows up in the failure.
    EXPECT_EQ(view_test::accessibleMismatch(view_test::button(*size->get_popover(), "85%"),
                                            Gtk::Accessible::Property::LABEL, "85%"),
              "");
    view_test::screenshot(window, "scorekeeper-panel-device");

    // One click has to reach three places: the browser's current scale, the stored preference and
    // the button's own label, which goes from 85% to 100%.
    view_test::click(view_test::button(*size->get_popover(), "100%"));
    EXPECT_EQ(browser->pageScale().get(), 1.0);
    EXPECT_EQ(preferences.doubleValue(ScorekeeperBrowser::pageScaleKey), 1.0);
    EXPECT_EQ(size->get_label(), "100%");

    view_test::click(view_test::button(*panel, "Back to Broadcast"));
    view_test::click(view_test::button(*panel, "Open scorekeeper in browser"));
    EXPECT_EQ(returned, 1);
    EXPECT_EQ(browserOpened, 1);
}

// The label stands in for a custom control. The panel must show it and build neither of its own
// access buttons, even though this is not a device-only browser.
TEST_F(ScorekeeperPanelTest, AGivenAccessControlTakesThePlaceOfEveryAccessButton) {
    present(false, std::make_unique<Gtk::Label>("Access control"));
    EXPECT_TRUE(view_test::shows(*panel, "Access control"));
    EXPECT_FALSE(view_test::find(*panel, "Access"));
    EXPECT_FALSE(view_test::find(*panel, "Manage access\u2026"));
}

TEST_F(ScorekeeperPanelTest, TheAccessLinkEntryKeepsARefusedLinkAndClearsAnAcceptedOne) {
    present(false);
    ASSERT_FALSE(visible(*panel, "Zorvanta scoring or email sign-in link"));
    view_test::click(view_test::button(*panel, "Access"));
    ASSERT_TRUE(visible(*panel, "Zorvanta scoring or email sign-in link"));
    EXPECT_TRUE(view_test::shows(*panel, ScorekeeperPanel::accessNote));

    // Blank text counts as no link, so the button stays off. The next text turns it on though its
    // host is refused: the address is judged when it is opened, not while it is typed.
    linkField().set_text("  \n ");
    EXPECT_FALSE(openLink().get_sensitive());
    linkField().set_text("https://example.test/broadcast-code");
    ASSERT_TRUE(openLink().get_sensitive());
    view_test::click(openLink());
    // The refused link stays in the field so that it can be corrected, with the reason shown
    // beside it.
    EXPECT_EQ(linkField().get_text(), "https://example.test/broadcast-code");
    EXPECT_TRUE(view_test::shows(*panel, ScorekeeperBrowser::refusedLinkText));
    view_test::screenshot(window, "scorekeeper-panel-access-refused");

    // Loading another game closes the entry and empties it.
    browser->selectGame(otherGame);
    EXPECT_EQ(linkField().get_text(), "");
    EXPECT_FALSE(visible(*panel, "Zorvanta scoring or email sign-in link"));

    view_test::click(view_test::button(*panel, "Access"));
    linkField().set_text(
        ScorekeeperNavigation::gameURL(otherGame, ScorekeeperNavigation::liveHost).text());
    // Emits what pressing Return in the field emits, so this covers the second way of opening a
    // link; the refused one above went through the button.
    g_signal_emit_by_name(linkField().gobj(), "activate");
    view_test::drainEvents();
    EXPECT_EQ(linkField().get_text(), "");
    EXPECT_FALSE(visible(*panel, "Zorvanta scoring or email sign-in link"));
    // The page area now holds the browser's new web view instead of the placeholder.
    ASSERT_TRUE(browser->webView().get());
    // Having a web view is not enough; its ancestor must be this test's window, which proves that
    // the panel placed it on screen.
    EXPECT_EQ(gtk_widget_get_ancestor(GTK_WIDGET(browser->webView().get()), GTK_TYPE_WINDOW),
              GTK_WIDGET(window.gobj()));
    EXPECT_FALSE(view_test::shows(*panel, "Load a Zorvanta game to keep score here."));

    // Leaving the panel empties a half-typed link.
    view_test::click(view_test::button(*panel, "Access"));
    linkField().set_text("https://half");
    // Unsetting the child takes the panel off screen without destroying it, as the fixture still
    // owns it, so the field can be read afterwards.
    window.unset_child();
    view_test::drainEvents();
    EXPECT_EQ(linkField().get_text(), "");
}

// The approved-computer panel over the real coordinator: the scoring and pairing services
// played by the stand-in, the approval kept in the real secret store.
class QuelvoDeviceScorekeeperPanelTest : public peers::SecretStoreTest {
  protected:
    static void SetUpTestSuite() {
        // This static function hides the base class's one of the same name, so the secret store's
        // setup has to be called by hand.
        peers::SecretStoreTest::SetUpTestSuite();
        view_test::startGtk();
    }
    void SetUp() override {
        // The reply and the saved approval must be in place before the coordinator exists, or its
        // first look could find neither.
        service.http.on("POST", "/v2/devices/status",
                        StandInReply::json(testing::deviceActiveReply(scopeID).dump()));
        vault.save({service.http.origin(),
                    scopeID,
                    testing::relayDeviceID,
                    {QuelvoDeviceCapability::scorekeeping},
                    Secret(testing::relayDeviceToken)});
        const InfoDictionary info(
            json{{"QuelvoEmbeddedScoringEnabled", true},
                 {"QuelvoScoringScopes", json::array({{{"scopeID", scopeID},
                                                       {"organization", "North High"},
                                                       {"kind", "teams"},
                                                       {"resourceID", team.lowerText()},
                                                       {"server", service.http.origin()}}})}});
        // Gets the same storage object that the vault writes through, which is how the approval
        // saved above reaches the coordinator.
        scoring = std::make_unique<ScorekeeperCoordination>(
            info, preferences, main, websiteData.path().string(),
            QuelvoScoringCoordinator::standardDependencies(transport, main, storage, clock));
        panel = std::make_unique<QuelvoDeviceScorekeeperPanel>(
            *scoring, main,
            QuelvoDeviceScorekeeperPanel::Actions{[] {}, [] {},
                                                  [this](const Url& url) { opened = url.text(); }});
        window.set_default_size(720, 420);
        window.set_child(*panel);
        window.present();
    }
    void TearDown() override {
        // The panel refers to the coordination, so it goes first. The approval is removed last,
        // because it sits in a real secret store and not in this fixture's memory.
        window.unset_child();
        panel.reset();
        scoring.reset();
        vault.forget(*Url::parse(service.http.origin()), scopeID);
    }

    // The session's team is the resourceID of the configured scope, which ties the game to "North
    // High".
    static GameSession session() { return testing::teamGameSession(game, team); }

    testing::ScoringServiceStandIn service{1772366400000.0};
    GLibMainExecutor main;
    ManualWallClock clock{testing::relayNow};
    HttpsTransport transport{HttpsTransport::Configuration{service.http.caCertificatePath()}};
    KeychainRelayCredentialStorage storage{serviceName("scorekeeper-panel")};
    QuelvoDeviceApprovalVault vault{storage};
    InMemoryDefaultsStore preferences;
    peers::TemporaryFolder websiteData;
    Gtk::Window window;
    std::unique_ptr<ScorekeeperCoordination> scoring;
    std::unique_ptr<QuelvoDeviceScorekeeperPanel> panel;
    std::string opened;
};

TEST_F(QuelvoDeviceScorekeeperPanelTest, TheAccessSheetConfirmsTheApprovalAndThePageTakesOver) {
    ASSERT_TRUE(view_test::iterateUntil([&] { return panel->get_mapped(); }));
    EXPECT_TRUE(view_test::shows(*panel, QuelvoDeviceScorekeeperPanel::checkAccessText));

    scoring->coordinator().select(session());
    // The approval model may not exist yet on the first turns, hence the null test before its
    // state. "Saved" means found in the store, not confirmed by the service, so the panel must
    // still ask for access.
    ASSERT_TRUE(view_test::iterateUntil([&] {
        return scoring->coordinator().approval().get() &&
               scoring->coordinator().approval().get()->state().kind ==
                   QuelvoDevicePairingModel::State::Kind::saved;
    }));
    EXPECT_TRUE(view_test::shows(*panel, QuelvoDeviceScorekeeperPanel::checkAccessText));
    EXPECT_TRUE(view_test::find(*panel, "Scoring access not confirmed"));
    EXPECT_FALSE(view_test::find(*panel, "Reload scorekeeper"));
    view_test::screenshot(window, "scorekeeper-device-panel-waiting");

    // The sheet's approval view checks the saved approval; the panel then shows the page.
    view_test::click(view_test::button(*panel, "Connect school/team\u2026"));
    ASSERT_NE(panel->accessSheet(), nullptr);
    ScorekeepingAccessSheet& sheet = *panel->accessSheet();
    EXPECT_TRUE(view_test::shows(sheet, "Scorekeeping access"));
    EXPECT_TRUE(view_test::shows(sheet, "North High"));
    ASSERT_TRUE(view_test::iterateUntil([&] { return scoring->coordinator().ready().get(); }, 30));
    view_test::drainEvents();
    EXPECT_TRUE(view_test::shows(sheet, "This game is ready for scoring"));
    // Success does not close the sheet by itself; the Done button below does.
    EXPECT_TRUE(sheet.get_visible());
    view_test::screenshot(sheet, "scorekeeper-access-sheet");

    EXPECT_TRUE(view_test::find(*panel, "Reload scorekeeper"));
    EXPECT_TRUE(view_test::find(*panel, "Mac approved for scoring"));
    EXPECT_TRUE(view_test::find(*panel, "Manage access\u2026"));
    EXPECT_FALSE(view_test::shows(*panel, QuelvoDeviceScorekeeperPanel::checkAccessText));
    view_test::screenshot(window, "scorekeeper-device-panel-ready");

    view_test::click(view_test::button(sheet, "Done"));
    EXPECT_FALSE(sheet.get_visible());
    // Losing the approval brings the status line back.
    scoring->coordinator().approval().get()->forget();
    ASSERT_TRUE(view_test::iterateUntil([&] { return !scoring->coordinator().ready().get(); }));
    EXPECT_TRUE(view_test::find(*panel, "Scoring access not confirmed"));
    EXPECT_FALSE(view_test::find(*panel, "Reload scorekeeper"));
}

}  // namespace
}  // namespace quelvo
