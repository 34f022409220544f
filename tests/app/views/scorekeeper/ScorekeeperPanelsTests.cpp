#include <gtest/gtest.h>
#include <gtkmm.h>

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>

#include "app/views/ViewProbe.hpp"
#include "app/views/scorekeeper/ScoringAccessFixture.hpp"
#include "app/views/scorekeeper/WebViewProbe.hpp"
#include "model/OrganizationAccessContent.hpp"
#include "organization/OrganizationSettings.hpp"
#include "peers/SecretStoreTest.hpp"
#include "peers/TemporaryFolder.hpp"
#include "platform/GLibMainExecutor.hpp"
#include "platform/InMemoryDefaultsStore.hpp"
#include "relay/KeychainRelayCredentialStorage.hpp"
#include "relay/RelayFixtures.hpp"
#include "scoring/ScorekeeperNavigation.hpp"
#include "scoring/ScoringServiceStandIn.hpp"
#include "views/organizationviews/QuelvoOrganizationAccessView.hpp"
#include "views/scorekeeper/QuelvoDeviceScorekeeperPanel.hpp"
#include "views/scorekeeper/ScorekeeperPanel.hpp"

namespace quelvo {
namespace {

using nlohmann::json;
using peers::StandInReply;

const Uuid game = *Uuid::parse("6f1c2a3b-4d5e-4f60-8172-93a4b5c6d7e8");
const Uuid otherGame = *Uuid::parse("7f1c2a3b-4d5e-4f60-8172-93a4b5c6d7e8");
const Uuid team = *Uuid::parse("6b0c8f3e-2d4a-4f1b-9c7e-5a3d2e1f0b9c");

// A button, not an emptied label, which answers to any name.
bool hasButton(Gtk::Widget& root, const std::string& name) {
    // The cast of a null pointer is null again, so a missing widget and one of another type both
    // give false.
    return dynamic_cast<Gtk::Button*>(view_test::find(root, name)) != nullptr;
}

// Finding a widget does not mean it shows, since a hidden one stays in the tree. This also wants
// it drawable, that is visible and mapped, so the window must have been presented first.
bool visible(Gtk::Widget& root, const std::string& name) {
    Gtk::Widget* widget = view_test::find(root, name);
    return widget && widget->is_drawable();
}

// The page panel over a real browser that loads nothing unless a test opens a link.
class ScorekeeperPanelTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { view_test::startGtk(); }
    void TearDown() override {
        // The panel works over the browser by reference, so it leaves the window and is destroyed
        // before the browser is.
        window.unset_child();
        panel.reset();
        browser.reset();
    }

    void present(bool deviceOnly, std::unique_ptr<Gtk::Widget> accessControl = nullptr) {
        browser = std::make_unique<ScorekeeperBrowser>(
            deviceOnly, std::string(ScorekeeperNavigation::liveHost), preferences, main,
            websiteData.path().string());
        // The browser is set to the live host, so its network session is confined to this computer
        // before a test can open a link.
        view_test::keepOnLoopback(browser->networkSession());
        browser->selectGame(game);
        // The game is selected before the panel is built, so the panel starts from a selected
        // game. Without an accessControl the panel uses its own access buttons, if its mode has
        // them.
        panel = std::make_unique<ScorekeeperPanel>(
            *browser,
            ScorekeeperPanel::Actions{[this] { ++browserOpened; }, [this] { ++returned; }, {}},
            std::move(accessControl));
        window.set_default_size(720, 420);
        window.set_child(*panel);
        window.present();
        // Checks through visible() would fail on a panel that is not mapped yet.
        ASSERT_TRUE(view_test::iterateUntil([&] { return panel->get_mapped(); }));
    }
    // The entry stays in the panel while it is closed, so tests can read its text then as well.
    // The cast to a reference throws if a widget of another type answers to the name.
    Gtk::Entry& linkField() {
        return dynamic_cast<Gtk::Entry&>(
            *view_test::find(*panel, "Zorvanta scoring or email sign-in link"));
    }
    Gtk::Button& openLink() { return view_test::button(*panel, "Open link"); }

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
    EXPECT_FALSE(view_test::find(*panel, "Access"));
    EXPECT_FALSE(view_test::find(*panel, "Manage access\u2026"));
    EXPECT_FALSE(visible(*panel, "Zorvanta scoring or email sign-in link"));
    // The placeholder stays although a game is selected, because no page has been opened.
    EXPECT_TRUE(view_test::shows(*panel, "Load a Zorvanta game to keep score here."));

    // The size choices live in the button's popover, so they are looked up from there and not from
    // the panel.
    auto* size =
        dynamic_cast<Gtk::MenuButton*>(view_test::find(*panel, "Scorekeeper display size"));
    ASSERT_NE(size, nullptr);
    EXPECT_EQ(size->get_label(), "85%");
    EXPECT_EQ(size->get_tooltip_text(), "Resize scoring controls without reloading the game");
    EXPECT_EQ(view_test::accessibleMismatch(view_test::button(*size->get_popover(), "85%"),
                                            Gtk::Accessible::Property::LABEL, "85%"),
              "");
    view_test::screenshot(window, "scorekeeper-panel-device");

    // With no page to zoom, the choice must still reach three places: the browser's scale, the
    // stored preference and the button's label, where 1.0 reads as 100%.
    view_test::click(view_test::button(*size->get_popover(), "100%"));
    EXPECT_EQ(browser->pageScale().get(), 1.0);
    EXPECT_EQ(preferences.doubleValue(ScorekeeperBrowser::pageScaleKey), 1.0);
    EXPECT_EQ(size->get_label(), "100%");

    // Separate counters show that each button runs its own callback, and runs it once.
    view_test::click(view_test::button(*panel, "Back to Broadcast"));
    view_test::click(view_test::button(*panel, "Open scorekeeper in browser"));
    EXPECT_EQ(returned, 1);
    EXPECT_EQ(browserOpened, 1);
}

TEST_F(ScorekeeperPanelTest, AGivenAccessControlTakesThePlaceOfEveryAccessButton) {
    // Sign-in mode would offer its own Access button, as the next test shows; the given widget
    // replaces it.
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

    // Spaces and a line break alone count as no link, so the button stays off.
    linkField().set_text("  \n ");
    EXPECT_FALSE(openLink().get_sensitive());
    // Any text that is not blank turns the button on; whether the link is acceptable is decided by
    // the browser after the click. The refused text stays in the field, where the operator can
    // correct it.
    linkField().set_text("https://example.test/broadcast-code");
    ASSERT_TRUE(openLink().get_sensitive());
    view_test::click(openLink());
    EXPECT_EQ(linkField().get_text(), "https://example.test/broadcast-code");
    EXPECT_TRUE(view_test::shows(*panel, ScorekeeperBrowser::refusedLinkText));
    view_test::screenshot(window, "scorekeeper-panel-access-refused");

    // Loading another game closes the entry and empties it.
    browser->selectGame(otherGame);
    EXPECT_EQ(linkField().get_text(), "");
    EXPECT_FALSE(visible(*panel, "Zorvanta scoring or email sign-in link"));

    view_test::click(view_test::button(*panel, "Access"));
    // The link must name otherGame, which is the selected game by now; one for `game` would be
    // refused.
    linkField().set_text(
        ScorekeeperNavigation::gameURL(otherGame, ScorekeeperNavigation::liveHost).text());
    // Sends what the Enter key sends in an entry, so this route is tried as well as the button
    // used above.
    g_signal_emit_by_name(linkField().gobj(), "activate");
    view_test::drainEvents();
    EXPECT_EQ(linkField().get_text(), "");
    EXPECT_FALSE(visible(*panel, "Zorvanta scoring or email sign-in link"));
    // The page area now holds the browser's new web view instead of the placeholder.
    ASSERT_TRUE(browser->webView().get());
    // Having a web view is not enough: its enclosing window must be this test's window, which
    // proves the panel took it in.
    EXPECT_EQ(gtk_widget_get_ancestor(GTK_WIDGET(browser->webView().get()), GTK_TYPE_WINDOW),
              GTK_WIDGET(window.gobj()));
    EXPECT_FALSE(view_test::shows(*panel, "Load a Zorvanta game to keep score here."));

    // Leaving the panel empties a half-typed link.
    view_test::click(view_test::button(*panel, "Access"));
    linkField().set_text("https://half");
    // The panel is only taken out of the window here. The fixture still owns it, so its field can
    // be read afterwards.
    window.unset_child();
    view_test::drainEvents();
    EXPECT_EQ(linkField().get_text(), "");
}

// The approved-computer panel over the real coordinator: the scoring and pairing services
// played by the stand-in, the approval kept in the real secret store.
class QuelvoDeviceScorekeeperPanelTest : public view_test::ScoringAccessFixture {
  protected:
    QuelvoDeviceScorekeeperPanelTest() : ScoringAccessFixture("scorekeeper-panel") {}
    void SetUp() override {
        saveDeviceApproval();
        // Saving comes before building, so the coordinator can find the approval once a game is
        // selected.
        build(testing::deviceScoringInfo(scopeID, team, service.http.origin()));
    }
    // Kept apart from SetUp so that a derived fixture can build the same panel from other
    // settings.
    void build(const InfoDictionary& info) {
        makeScoring(info);
        panel = std::make_unique<QuelvoDeviceScorekeeperPanel>(
            *scoring, main,
            QuelvoDeviceScorekeeperPanel::Actions{[] {}, [] {},
                                                  [this](const Url& url) { opened = url.text(); }},
            QuelvoOrganizationAccessView::approvalOnly);
        window.set_default_size(720, 420);
        window.set_child(*panel);
        window.present();
    }
    void TearDown() override {
        // The panel is destroyed before the scoring parts it works over, and the approval is
        // removed last so that it does not reach the next test.
        window.unset_child();
        panel.reset();
        scoring.reset();
        forgetDeviceApproval();
    }

    static GameSession session() { return testing::teamGameSession(game, team); }

    Gtk::Window window;
    std::unique_ptr<QuelvoDeviceScorekeeperPanel> panel;
    std::string opened;
};

TEST_F(QuelvoDeviceScorekeeperPanelTest, TheAccessSheetConfirmsTheApprovalAndThePageTakesOver) {
    ASSERT_TRUE(view_test::iterateUntil([&] { return panel->get_mapped(); }));
    EXPECT_TRUE(view_test::shows(*panel, QuelvoDeviceScorekeeperPanel::checkAccessText));

    // select() names the game without asking for its page; open() further down does ask for it.
    scoring->coordinator().select(session());
    // The approval model may not exist at first, so it is tested for null before its state is
    // read.
    ASSERT_TRUE(view_test::iterateUntil([&] {
        return scoring->coordinator().approval().get() &&
               scoring->coordinator().approval().get()->state().kind ==
                   QuelvoDevicePairingModel::State::Kind::saved;
    }));
    // A saved approval does not count as access: until the service confirms it the panel keeps its
    // waiting text and offers no reload.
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
    // This computer's own approval view, not the organization's.
    EXPECT_TRUE(view_test::shows(sheet, "Scorekeeping access", "quelvo-headline"));
    // The same name passed the check above as plain text. With the style class given, it has to be
    // a headline, which it is in the organization's view.
    EXPECT_FALSE(view_test::shows(sheet, "North High", "quelvo-headline"));
    // Nothing in the sheet is clicked: its approval view runs the check by itself once it is
    // shown.
    ASSERT_TRUE(view_test::iterateUntil([&] { return scoring->coordinator().ready().get(); }, 30));
    view_test::drainEvents();
    EXPECT_TRUE(view_test::shows(sheet, "This game is ready for scoring"));
    // Becoming ready does not close the sheet; that is left to the Done button.
    EXPECT_TRUE(sheet.get_visible());
    view_test::screenshot(sheet, "scorekeeper-access-sheet");

    EXPECT_TRUE(view_test::find(*panel, "Reload scorekeeper"));
    EXPECT_TRUE(view_test::find(*panel, "Computer approved for scoring"));
    EXPECT_TRUE(view_test::find(*panel, "Manage access\u2026"));
    EXPECT_FALSE(view_test::shows(*panel, QuelvoDeviceScorekeeperPanel::checkAccessText));
    view_test::screenshot(window, "scorekeeper-device-panel-ready");

    // The page was not asked for: the coordinator opened nothing.
    EXPECT_EQ(scoring->browser().webView().get(), nullptr);
    // Now that access is confirmed, open() makes the view within the call, so no wait is needed.
    scoring->coordinator().open(session());
    ASSERT_NE(scoring->browser().webView().get(), nullptr);
    EXPECT_NE(scoring->browser().scoringBroker(), nullptr);
    EXPECT_EQ(std::string(webkit_web_view_get_uri(scoring->browser().webView().get())),
              ScorekeeperNavigation::gameURL(game, ScorekeeperNavigation::liveHost).text());

    view_test::click(view_test::button(sheet, "Done"));
    EXPECT_FALSE(sheet.get_visible());
    // Losing the approval brings the status line back.
    scoring->coordinator().approval().get()->forget();
    ASSERT_TRUE(view_test::iterateUntil([&] { return !scoring->coordinator().ready().get(); }));
    EXPECT_TRUE(view_test::find(*panel, "Scoring access not confirmed"));
    EXPECT_FALSE(view_test::find(*panel, "Reload scorekeeper"));
    // The page went with the broker.
    EXPECT_EQ(scoring->browser().webView().get(), nullptr);
    EXPECT_EQ(scoring->browser().scoringBroker(), nullptr);
}

// The same panel on the organization route: a saved approval the service did not confirm is
// retried from the access button itself, without the sheet.
class OrganizationScorekeeperPanelTest : public QuelvoDeviceScorekeeperPanelTest {
  protected:
    void SetUp() override {
        // The 503 answer is set before the panel is built, so the first check fails and the
        // approval stays saved but unconfirmed. The base SetUp is not called, so no device
        // approval is stored and the panel is built once.
        answerOrganizationStatus(StandInReply::json("{}", 503));
        saveOrganizationApproval(binding);
        build(testing::organizationScoringInfo(team, service.http.origin()));
    }
    void TearDown() override {
        QuelvoDeviceScorekeeperPanelTest::TearDown();
        forgetOrganizationApproval(binding);
    }
    // A saved state alone could also hold while the service is still being asked, so the model
    // must no longer be busy either. The null test comes first because there is no model before a
    // game is selected.
    bool approvalSettled() const {
        const auto& model = scoring->coordinator().organizationApproval().get();
        return model && model->state().get() == QuelvoOrganizationModel::State::saved() &&
               !model->busy().get();
    }

    QuelvoOrganizationBinding binding{QuelvoOrganizationBinding::Kind::teams, team};
};

TEST_F(OrganizationScorekeeperPanelTest, RetryRestoresTheApprovalWithoutOpeningTheSheet) {
    scoring->coordinator().select(session());
    ASSERT_TRUE(view_test::iterateUntil([&] { return approvalSettled(); }));
    view_test::drainEvents();
    EXPECT_TRUE(view_test::find(*panel, "Connection not confirmed \u00b7 approval kept"));
    view_test::screenshot(window, "scorekeeper-organization-retry");

    // The answer is changed before the click; otherwise the retry would meet the 503 again.
    answerOrganizationConnected(binding);
    view_test::click(view_test::button(*panel, "Retry connection"));
    ASSERT_TRUE(view_test::iterateUntil([&] { return scoring->coordinator().ready().get(); }, 30));
    view_test::drainEvents();
    // A null sheet shows that the button did the retry itself, since the sheet comes into being
    // when access is presented.
    EXPECT_EQ(panel->accessSheet(), nullptr);
    EXPECT_TRUE(view_test::find(*panel, "Connected to North High"));
    EXPECT_TRUE(view_test::find(*panel, "Reload scorekeeper"));
    EXPECT_EQ(service.sent(organizationPath("scoring/session")), 1u);
}

// The sheet follows the coordinator's organization model and scope with the organization's own
// access view, which has no schedule even though the approval grants reading games.
TEST_F(OrganizationScorekeeperPanelTest, TheAccessSheetShowsTheOrganizationsAccessView) {
    namespace content = OrganizationAccessContent;
    const std::string forget = content::forgetButtonTitle("North High");
    const std::string noGames =
        content::emptyScheduleText(QuelvoOrganizationBinding::Kind::teams, true);
    ASSERT_TRUE(view_test::iterateUntil([&] { return panel->get_mapped(); }));
    // The sheet is opened before a game is selected and kept to the end, so the same sheet must
    // follow each change of model below.
    panel->presentAccess();
    ScorekeepingAccessSheet& sheet = *panel->accessSheet();
    view_test::drainEvents();
    EXPECT_FALSE(view_test::shows(sheet, "North High"));
    EXPECT_FALSE(hasButton(sheet, "Retry connection"));

    scoring->coordinator().select(session());
    ASSERT_TRUE(view_test::iterateUntil([&] { return approvalSettled(); }));
    view_test::drainEvents();
    EXPECT_TRUE(view_test::shows(sheet, "North High", "quelvo-headline"));
    EXPECT_TRUE(view_test::shows(sheet, content::rememberedText));
    EXPECT_TRUE(hasButton(sheet, forget));
    // No device approval view beside it.
    EXPECT_FALSE(view_test::shows(sheet, "Scorekeeping access", "quelvo-headline"));

    // The sheet's own retry confirms the approval; the game becomes ready.
    answerOrganizationConnected(binding);
    // Looked up inside the sheet, because the panel has a retry button of the same name.
    view_test::click(view_test::button(sheet, "Retry connection"));
    ASSERT_TRUE(view_test::iterateUntil([&] { return scoring->coordinator().ready().get(); }, 30));
    view_test::drainEvents();
    EXPECT_TRUE(view_test::shows(sheet, content::approvedText));
    EXPECT_TRUE(view_test::shows(sheet, "This game is ready for scoring"));
    // Neither the text for an empty schedule nor the schedule's title may appear, which rules out
    // the schedule whether it is empty or filled.
    EXPECT_FALSE(view_test::shows(sheet, noGames));
    EXPECT_FALSE(view_test::shows(sheet, content::upcomingTitle));
    view_test::screenshot(sheet, "scorekeeper-access-sheet-organization");

    // Without a game there is no organization to show; the next game brings a new model's view.
    const std::shared_ptr<QuelvoOrganizationModel> first =
        scoring->coordinator().organizationApproval().get();
    // `first` keeps the old model alive, so a new one cannot take its address and the comparison
    // further down is a real one.
    scoring->coordinator().select(std::nullopt);
    view_test::drainEvents();
    EXPECT_FALSE(view_test::shows(sheet, "North High"));
    EXPECT_FALSE(view_test::shows(sheet, content::approvedText));
    EXPECT_FALSE(hasButton(sheet, forget));

    scoring->coordinator().select(session());
    // No retry is needed this time: the service already answers as connected, so the new model's
    // own check succeeds.
    ASSERT_TRUE(view_test::iterateUntil([&] { return scoring->coordinator().ready().get(); }, 30));
    view_test::drainEvents();
    EXPECT_NE(scoring->coordinator().organizationApproval().get(), first);
    EXPECT_TRUE(view_test::shows(sheet, "North High", "quelvo-headline"));
    EXPECT_TRUE(view_test::shows(sheet, content::approvedText));
}

}  // namespace
}  // namespace quelvo
