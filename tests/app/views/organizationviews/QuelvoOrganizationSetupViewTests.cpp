#include "views/organizationviews/QuelvoOrganizationSetupView.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/views/ViewProbe.hpp"
#include "peers/OrganizationServiceStandIn.hpp"
#include "peers/SecretStoreTest.hpp"
#include "peers/TemporaryFolder.hpp"
#include "platform/FileDefaultsStore.hpp"
#include "platform/GLibMainExecutor.hpp"
#include "relay/KeychainRelayCredentialStorage.hpp"

namespace quelvo {
namespace {

using nlohmann::json;
using peers::OrganizationServiceStandIn;
using Kind = QuelvoOrganizationModel::State::Kind;
using view_test::click;
using view_test::iterateUntil;

// 2026-03-01T12:00:00Z
const WallTime now{std::chrono::seconds(1772366400)};
const double nowMilliseconds = 1772366400000.0;
const Uuid northside = *Uuid::parse("6b0c8f3e-2d4a-4f1b-9c7e-5a3d2e1f0b9c");
const Uuid southside = *Uuid::parse("7c1d9f4e-3e5b-4a2c-8d8f-6b4e3f2a1c0d");
const char* liveGame = "12121212-3434-4565-8787-909090909090";

// Replaces the wait handed to the connections: the requested duration is ignored and 20 ms pass
// instead, so repeated claims follow quickly and a test can await several.
Task<void> briefly(Nanoseconds) {
    co_await sleepFor(std::chrono::milliseconds(20));
}

// Builds one catalog entry whose id and start both come from `day`. Day 2 gives an id ending in 12
// and a start of 2026-03-02T18:00:00Z. `day` must stay a single digit from 1 to 9, because the
// date text supplies the leading zero itself.
json game(int day, const std::string& title, bool scheduled = true) {
    json entry{{"eventId", "00000000-0000-4000-8000-0000000000" + std::to_string(10 + day)},
               {"title", title},
               {"startsAt", "2026-03-0" + std::to_string(day) + "T18:00:00Z"},
               {"sport", "basketball"},
               {"level", "Varsity"},
               {"homeTeam", "Northside"},
               {"awayTeam", "Southside"},
               {"broadcastScheduled", scheduled}};
    // The day 2 entry alone carries a live game id, the one privateBroadcastInfo() maps to the
    // first school. Tests about broadcasting therefore have to list and select game(2).
    if (day == 2) {
        entry["liveGameId"] = liveGame;
        entry["venue"] = "Main Gym";
    }
    return entry;
}

// The organization views over the real approval model: the service played by the stand-in,
// approvals kept in the real secret store, everything on the GTK main loop.
class QuelvoOrganizationSetupViewTest : public peers::SecretStoreTest {
  protected:
    static void SetUpTestSuite() {
        // This static function hides the base class's one, so the base setup has to be called
        // explicitly before GTK is started.
        peers::SecretStoreTest::SetUpTestSuite();
        view_test::startGtk();
    }
    // Row names contain a formatted local time. With the zone fixed to UTC, a start of 18:00Z
    // reads as 6:00 PM on every machine, which the expected texts rely on.
    void SetUp() override {
        ::setenv("TZ", "UTC", 1);
        ::tzset();
        // Wakes the main loop now and then, so that a wait that sees nothing happen still ends.
        wake = Glib::signal_timeout().connect([] { return true; }, 100);
    }
    // The view is closed first, while the wake timer still runs, because close() may have to wait
    // on the main loop. Approvals are then forgotten for both schools, whether or not the test
    // saved one, so that none is left for the next test.
    void TearDown() override {
        close();
        wake.disconnect();
        for (const QuelvoOrganizationScope& each : {school(), otherSchool()}) {
            vault.forget(each.server, each.binding);
        }
    }

    QuelvoOrganizationScope school() const {
        return {"Northside High",
                {QuelvoOrganizationBinding::Kind::schools, northside},
                *Url::parse(service.https.origin())};
    }
    // Same server as school(), different resource id: the two approvals are told apart by their
    // binding alone.
    QuelvoOrganizationScope otherSchool() const {
        return {"Southside Academy",
                {QuelvoOrganizationBinding::Kind::schools, southside},
                *Url::parse(service.https.origin())};
    }
    // The build settings under which the first school's live game may open its broadcast.
    InfoDictionary privateBroadcastInfo() const {
        // The last entry ties the live game of game(2) to the first school's id, written in the
        // same upper-case form as the scope's resourceID.
        return InfoDictionary(json{
            {"QuelvoReleaseChannel", "private-next-pilot"},
            {"QuelvoEmbeddedScoringEnabled", true},
            {"QuelvoPrivateScoringPreviewHost", "quelvo-score-pilot1.preview.zorvanta.invalid"},
            {"QuelvoOrganizationConnectionsEnabled", true},
            {"QuelvoOrganizationScopes", json::array({{{"organization", "Northside High"},
                                                       {"kind", "schools"},
                                                       {"resourceID", northside.upperText()},
                                                       {"server", service.https.origin()}}})},
            {"QuelvoNFHSGameSchools", {{liveGame, northside.upperText()}}}});
    }

    // Opens the page in a real window and returns once it is mapped. Saved approvals and service
    // answers that should affect the first load must be in place before this call.
    void present(std::vector<QuelvoOrganizationScope> scopes, InfoDictionary info = {}) {
        // The lock is passed as a function and a signal, not as a value: the page reads `locked`
        // through the function, and `lockChanged` announces that it should look again.
        OrganizationSetupRequest request{
            std::move(scopes), [this] { return locked; }, &lockChanged,
            [this](const QuelvoOrganizationScope& scope, const QuelvoOrganizationGame& opened) {
                openedGames.push_back({scope, opened});
            },
            nullptr};
        view = std::make_unique<QuelvoOrganizationSetupView>(
            std::move(request), connections,
            QuelvoOrganizationSetupView::Environment{
                std::move(info), [this](const Url& url) { openedPages.push_back(url.text()); }});
        view->set_size_request(520, -1);
        window.set_child(*view);
        window.present();
        ASSERT_TRUE(iterateUntil([&] { return view->get_mapped(); }));
    }
    // Taking the view out of the window comes first, as this suspends the model; the loop then
    // runs until the model is no longer busy, and only after that is the view destroyed. The null
    // checks cover a test that ended before present() and a page without a connection.
    void close() {
        window.unset_child();
        if (view && model()) iterateUntil([&] { return !model()->busy().get(); });
        view.reset();
        view_test::drainEvents();
    }
    // Needs a view. The result is null when the setup has no connection, and it is a plain pointer
    // that choosing another school can invalidate, so callers ask again each time instead of
    // keeping it.
    QuelvoOrganizationModel* model() const { return view->setup().connection().get(); }
    // Waits for the state and for the end of any work in progress, since a state can be set while
    // its request is still running. The model is fetched anew on each pass because it may be
    // absent or replaced meanwhile. On a timeout the actual state and message are added to the
    // test's failure.
    bool reaches(Kind kind) {
        const bool reached = iterateUntil(
            [&] { return model() && model()->state()->kind == kind && !model()->busy().get(); });
        if (!reached && model()) {
            ADD_FAILURE() << "state " << int(model()->state()->kind) << " busy "
                          << model()->busy().get() << " message "
                          << model()->message()->value_or("none");
        }
        return reached;
    }
    QuelvoOrganizationAccessView& access() {
        if (!view->accessView()) throw std::runtime_error("no access view");
        return *view->accessView();
    }
    bool shows(const std::string& text) { return view_test::shows(*view, text); }
    // Stricter than finding the widget: it must also be drawable, so one that exists but is hidden
    // counts as not visible.
    bool visible(const std::string& name) {
        Gtk::Widget* widget = view_test::find(*view, name);
        return widget && widget->is_drawable();
    }
    Gtk::Button& button(const std::string& name) { return view_test::button(*view, name); }
    // The field is dereferenced without a check, so call this only while the page has a computer
    // name field; where that is in doubt, test visible("Computer name") first.
    Gtk::Entry& nameField() {
        return dynamic_cast<Gtk::Entry&>(*view_test::find(*view, "Computer name"));
    }
    // Stores an approval directly, so that present() starts from a remembered one without a
    // pairing. It leaves out broadcast control on purpose of the update tests: with these three
    // capabilities the page offers "Update laptop approval" instead of "Load broadcast".
    void saveApproval(const QuelvoOrganizationScope& scope) {
        vault.save(QuelvoOrganizationCredential::make(
            scope.server, scope.binding, *Uuid::parse(OrganizationServiceStandIn::deviceID),
            {QuelvoOrganizationCapability::gamesRead, QuelvoOrganizationCapability::brandingRead,
             QuelvoOrganizationCapability::scorekeeping},
            Secret(OrganizationServiceStandIn::deviceToken)));
    }
    void screenshot(const std::string& name) { view_test::screenshot(window, name); }

    // Declaration order matters from here on. Later members are built from earlier ones (the
    // transport reads the service's certificate path, the connections use executor, transport,
    // storage, defaults and clock), and destruction runs in reverse, so the view goes before
    // everything it refers to.
    OrganizationServiceStandIn service{{QuelvoOrganizationBinding::Kind::schools, northside},
                                       nowMilliseconds};
    GLibMainExecutor main;
    ManualWallClock clock{now};
    HttpsTransport transport{HttpsTransport::Configuration{service.https.caCertificatePath()}};
    KeychainRelayCredentialStorage storage{serviceName("organization-views")};
    QuelvoOrganizationVault vault{storage};
    peers::TemporaryFolder folder;
    FileDefaultsStore defaults{folder.path() / "defaults.json"};
    // The final argument is the computer name the field starts with, which is why the first test
    // expects "gym-desk" there.
    OrganizationConnections connections{
        main,      QuelvoOrganizationClient::defaultTransport(transport, main),
        storage,   defaults,
        clock,     briefly,
        "gym-desk"};
    sigc::connection wake;
    // Setting this alone tells the page nothing; emit `lockChanged` afterwards.
    bool locked = false;
    sigc::signal<void()> lockChanged;
    std::vector<std::string> openedPages;
    std::vector<std::pair<QuelvoOrganizationScope, QuelvoOrganizationGame>> openedGames;
    Gtk::Window window;
    std::unique_ptr<QuelvoOrganizationSetupView> view;
};

// Follows one approval through its whole life: idle, waiting with a code, connected, then waiting
// and connected again for the broadcast capability, until the game is handed to the opening
// callback.
TEST_F(QuelvoOrganizationSetupViewTest, AnApprovalIsRequestedAwaitedConnectedAndItsGameOpened) {
    service.catalogLists(
        json::array({game(1, "Opening night"), game(2, "Rivalry game"), game(3, "Senior night"),
                     game(4, "Tournament"), game(5, "Scrimmage", false)}));
    present({school(), otherSchool()}, privateBroadcastInfo());
    ASSERT_TRUE(reaches(Kind::idle));
    EXPECT_TRUE(shows("Connected schools"));
    EXPECT_TRUE(shows("No schools connected on this computer yet."));
    EXPECT_TRUE(visible("Choose school\u2026"));
    EXPECT_TRUE(shows("Northside High"));
    EXPECT_EQ(nameField().get_text(), "gym-desk");
    EXPECT_FALSE(visible("Forget approval for Northside High\u2026"));
    screenshot("organization-access-idle");

    // Surrounding spaces and the line break must be gone from the request, which carries "Gym
    // Mac".
    nameField().set_text("  Gym Mac \n");
    click(button("Request approval"));
    ASSERT_TRUE(reaches(Kind::waiting));
    EXPECT_EQ(json::parse(service.https.requestsTo(service.path("pair/begin")).at(0).body)["name"],
              "Gym Mac");
    EXPECT_TRUE(shows(OrganizationServiceStandIn::code));
    EXPECT_TRUE(
        shows("Approve this request in Vendrasil \u2192 Approvals, on any device. Quelvo "
              "connects automatically."));
    // A second claim shows that the page keeps asking while the request is undecided; the state
    // must still be waiting after it.
    ASSERT_TRUE(iterateUntil([&] { return service.requestsTo("pair/claim") >= 2; }));
    EXPECT_EQ(model()->state()->kind, Kind::waiting);
    click(button("Open approval page"));
    ASSERT_EQ(openedPages.size(), 1u);
    EXPECT_EQ(openedPages[0], school().administratorURL().text());
    screenshot("organization-access-waiting");

    // No click is needed from here: a later claim picks up this answer and connects the page.
    service.claimsAnswer({service.approved()});
    ASSERT_TRUE(reaches(Kind::connected));
    EXPECT_TRUE(shows("Laptop approved"));
    // Now connected, the school has left the menu for the connected list.
    EXPECT_FALSE(shows("No schools connected on this computer yet."));
    ASSERT_TRUE(visible("Northside High"));
    EXPECT_TRUE(visible("Choose school\u2026"));
    // Four scheduled games: three shown, the fifth filtered out until all are chosen.
    EXPECT_TRUE(shows("Opening night"));
    EXPECT_TRUE(shows("Senior night"));
    EXPECT_FALSE(shows("Tournament"));
    EXPECT_FALSE(shows("Scrimmage"));
    // Five games are listed and one is not scheduled for broadcast, which leaves 4 for the
    // button's count, of which three are shown.
    ASSERT_TRUE(visible("Show all 4 games"));
    screenshot("organization-access-connected");

    click(button("Show all 4 games"));
    EXPECT_TRUE(shows("Tournament"));
    EXPECT_TRUE(visible("Show fewer games"));
    // Another filter starts again from the first three.
    click(button("Games: All school games"));
    EXPECT_FALSE(shows("Tournament"));
    // With the filter switched, the unscheduled game counts too, so the number rises from 4 to 5.
    click(button("Show all 5 games"));
    EXPECT_TRUE(shows("Scrimmage"));

    // The row is found by its full name, so the text must match exactly, including the narrow
    // no-break space (U+202F) before PM.
    const std::string rivalry =
        "Rivalry game, Mar 2, 2026, 6:00\u202fPM \u00B7 basketball \u00B7 Varsity";
    ASSERT_NE(view_test::find(*view, rivalry), nullptr) << "no row " << rivalry;
    click(*view_test::find(*view, rivalry));
    EXPECT_TRUE(shows("Northside vs Southside \u00B7 Main Gym"));
    // The scoring approval does not cover the broadcast: it is updated once, with a new code.
    EXPECT_FALSE(visible("Load broadcast"));
    EXPECT_TRUE(
        shows("Update this computer\u2019s approval to include broadcast setup. Existing "
              "access stays saved."));
    screenshot("organization-access-game-selected");
    // Claims go back to pending before the click; with the approved answer still in place the
    // waiting state could pass before it is observed.
    service.claimsAnswer({service.pending()});
    click(button("Update laptop approval"));
    ASSERT_TRUE(reaches(Kind::waiting));
    // The update asks for the three capabilities already held plus broadcast.control. JSON arrays
    // compare in order, so the alphabetical order of the request is checked as well.
    EXPECT_EQ(json::parse(service.https.requestsTo(service.path("device/upgrade")).at(0).body)
                  .at("capabilities"),
              json::array({"branding.read", "broadcast.control", "games.read", "scorekeeping"}));
    // Set before the claim is approved, so that a status check made on connecting already reports
    // the same four capabilities.
    service.statusGrants({"branding.read", "broadcast.control", "games.read", "scorekeeping"});
    service.claimsAnswer(
        {service.approved({"branding.read", "broadcast.control", "games.read", "scorekeeping"})});
    ASSERT_TRUE(reaches(Kind::connected));

    // The row is looked up afresh and selected again after the reconnection, rather than reusing
    // the widget found earlier.
    ASSERT_NE(view_test::find(*view, rivalry), nullptr);
    click(*view_test::find(*view, rivalry));
    screenshot("organization-access-game-ready");
    click(button("Load broadcast"));
    ASSERT_EQ(openedGames.size(), 1u);
    EXPECT_EQ(openedGames[0].first, school());
    EXPECT_EQ(openedGames[0].second.title, "Rivalry game");
}

// Covers the refused names: empty, blank, one character over the limit of 80, and one containing
// an invisible joiner (U+200D).
TEST_F(QuelvoOrganizationSetupViewTest, ANameTheServiceWouldRefuseIsToldAtTheFieldAndNotSent) {
    present({school()});
    ASSERT_TRUE(reaches(Kind::idle));
    for (const std::string& name :
         {std::string(), std::string(" \n "), std::string(81, 'x'), std::string("Gym\u200DMac")}) {
        nameField().set_text(name);
        click(button("Request approval"));
        EXPECT_TRUE(shows("Enter a short name for this computer.")) << name;
        // The refusal must not be reported as a connection problem, since nothing was sent.
        EXPECT_FALSE(shows("Could not request approval. Check your connection and retry."));
        EXPECT_EQ(model()->state()->kind, Kind::idle);
    }
    // Counted after the loop, so this covers all four refused names at once.
    EXPECT_EQ(service.requestsTo("pair/begin"), 0u);
    screenshot("organization-access-name-refused");
    // Exactly 80 characters is the longest accepted name. Editing the field clears the message by
    // itself, before any new click.
    nameField().set_text(std::string(80, 'x'));
    EXPECT_FALSE(shows("Enter a short name for this computer."));
    click(button("Request approval"));
    ASSERT_TRUE(reaches(Kind::waiting));
    EXPECT_EQ(service.requestsTo("pair/begin"), 1u);
}

TEST_F(QuelvoOrganizationSetupViewTest, ANameRefusedAtTheApprovalUpdateIsCorrectedBesideIt) {
    // Approved before, under a name that only the update request reads.
    connections.computerName = std::string(81, 'x');
    saveApproval(school());
    service.catalogLists(json::array({game(2, "Rivalry game")}));
    present({school()}, privateBroadcastInfo());
    ASSERT_TRUE(reaches(Kind::connected));
    const std::string rivalry =
        "Rivalry game, Mar 2, 2026, 6:00\u202fPM \u00B7 basketball \u00B7 Varsity";
    ASSERT_NE(view_test::find(*view, rivalry), nullptr);
    click(*view_test::find(*view, rivalry));
    // While connected the field stays hidden; it appears only once the update has been refused
    // because of the name.
    EXPECT_FALSE(visible("Computer name"));

    click(button("Update laptop approval"));
    EXPECT_TRUE(shows("Enter a short name for this computer."));
    EXPECT_EQ(service.requestsTo("device/upgrade"), 0u);
    EXPECT_EQ(model()->state()->kind, Kind::connected);
    ASSERT_TRUE(visible("Computer name"));
    // The refused name is kept in the field for correction, not cleared or shortened.
    EXPECT_EQ(nameField().get_text().raw(), std::string(81, 'x'));
    // The field's grandparent is the button's own parent, which places the correction in the same
    // container as the button that caused it.
    EXPECT_EQ(nameField().get_parent()->get_parent(),
              button("Update laptop approval").get_parent());
    screenshot("organization-access-update-name-refused");

    nameField().set_text("Gym Mac");
    EXPECT_FALSE(shows("Enter a short name for this computer."));
    service.claimsAnswer({service.pending()});
    click(button("Update laptop approval"));
    ASSERT_TRUE(reaches(Kind::waiting));
    EXPECT_EQ(
        json::parse(service.https.requestsTo(service.path("device/upgrade")).at(0).body)["name"],
        "Gym Mac");
    EXPECT_FALSE(visible("Computer name"));
}

// A failing catalog leads to the saved state, not back to idle: the approval survives and can be
// retried, and it goes away only when the user confirms forgetting it.
TEST_F(QuelvoOrganizationSetupViewTest, AFailedCatalogKeepsTheApprovalAndRetryRestoresIt) {
    saveApproval(school());
    service.catalogFails(500);
    present({school()});
    ASSERT_TRUE(reaches(Kind::saved));
    EXPECT_TRUE(
        shows("Could not load your games. Saved approval is unchanged; retry when "
              "connected."));
    EXPECT_TRUE(shows("Approval remembered on this computer"));
    EXPECT_TRUE(button("Retry connection").get_sensitive());
    EXPECT_TRUE(visible("Northside High"));
    screenshot("organization-access-saved");

    service.catalogLists(json::array({game(2, "Rivalry game")}));
    click(button("Retry connection"));
    ASSERT_TRUE(reaches(Kind::connected));
    // One status check from opening the page and one from the retry.
    EXPECT_EQ(service.requestsTo("device/status"), 2u);
    EXPECT_TRUE(shows("Rivalry game"));
    // A single game fits within the first three, so there is nothing to expand.
    EXPECT_FALSE(visible("Show all 1 games"));

    click(button("Forget approval for Northside High\u2026"));
    ASSERT_NE(access().confirmation(), nullptr);
    EXPECT_EQ(access().confirmation()->property_secondary_text().get_value().raw(),
              OrganizationAccessContent::forgetMessage("Northside High"));
    // Cancelling must leave the approval in place; the dialog is then opened a second time to
    // accept it.
    access().answerConfirmation(Gtk::ResponseType::CANCEL);
    EXPECT_TRUE(model()->hasSavedApproval().get());
    click(button("Forget approval for Northside High\u2026"));
    access().answerConfirmation(Gtk::ResponseType::ACCEPT);
    ASSERT_TRUE(reaches(Kind::idle));
    // Read from the vault itself, because an idle page alone would not prove that the stored
    // approval was removed.
    EXPECT_EQ(vault.load(school().server, school().binding), std::nullopt);
    EXPECT_TRUE(shows("No schools connected on this computer yet."));
    EXPECT_TRUE(visible("Choose school\u2026"));
    EXPECT_TRUE(visible("Request approval"));
}

TEST_F(QuelvoOrganizationSetupViewTest, ChoosingAnotherSchoolLetsTheFormerModelGoAndTheLockHolds) {
    saveApproval(school());
    present({school(), otherSchool()});
    ASSERT_TRUE(reaches(Kind::connected));
    // Held weakly so that the test itself does not keep the model alive, which would defeat the
    // expiry check below.
    std::weak_ptr<QuelvoOrganizationModel> former = view->setup().connection();
    // The count before the click; an unchanged number afterwards shows that no reconnection took
    // place.
    const std::size_t statusChecks = service.requestsTo("device/status");

    // The chosen school's row again changes nothing.
    click(button("Northside High"));
    EXPECT_EQ(view->setup().connection(), former.lock());
    EXPECT_EQ(service.requestsTo("device/status"), statusChecks);

    view->chooseFromMenu(otherSchool().id());
    ASSERT_TRUE(reaches(Kind::idle));
    // Lets work still queued on the main loop run before the former model is expected to be
    // released.
    view_test::drainEvents();
    EXPECT_TRUE(former.expired());
    EXPECT_EQ(view->setup().connectionScopeID(), otherSchool().id());
    EXPECT_TRUE(shows("Southside Academy"));
    // The choice is also written to the defaults, under the directory's preference key.
    EXPECT_EQ(defaults.stringValue(view->setup().directory().preferenceKey()), otherSchool().id());

    locked = true;
    lockChanged.emit();
    EXPECT_TRUE(shows("Finish sending and saving before switching schools."));
    EXPECT_FALSE(button("Northside High").get_sensitive());
    EXPECT_FALSE(view_test::find(*view, "Choose school\u2026")->get_sensitive());
    // Calls the choice directly, past the disabled widgets: the lock has to hold in the view's
    // logic and not just in the look of its controls.
    view->chooseFromMenu(school().id());
    EXPECT_EQ(view->setup().connectionScopeID(), otherSchool().id());
    // The current organization's own controls stay usable.
    EXPECT_TRUE(button("Request approval").get_sensitive());
    screenshot("organization-setup-locked");
}

TEST_F(QuelvoOrganizationSetupViewTest, AScopeWithoutAnHttpsServerSaysSoInsteadOfItsAccess) {
    QuelvoOrganizationScope plain = school();
    // Same host and port as the service, with only the scheme changed, so a request sent in spite
    // of the refusal could still reach it and be counted.
    plain.server = *Url::parse("http://127.0.0.1:" + std::to_string(service.https.port()));
    present({plain});
    // reaches() cannot be used here, as it needs a model and this scope gets none; the reported
    // issue is awaited instead.
    ASSERT_TRUE(iterateUntil([&] { return view->setup().issue().has_value(); }));
    EXPECT_TRUE(shows(OrganizationSetup::unusableServerText));
    EXPECT_EQ(view->accessView(), nullptr);
    EXPECT_TRUE(service.https.requests().empty());
    screenshot("organization-setup-unusable");
}

// The limit is 16 scopes, and exceeding it discards the whole list rather than its surplus: 17
// entries give none, 16 give 16.
TEST_F(QuelvoOrganizationSetupViewTest, SeventeenConfiguredScopesConfigureNone) {
    json scopes = json::array();
    for (int index = 0; index < 17; ++index) {
        scopes.push_back(
            {{"organization", "Team " + std::to_string(index)},
             {"kind", "teams"},
             {"resourceID", "7c1d9f4e-3e5b-4a2c-8d8f-6b4e3f2a1c" + std::to_string(10 + index)},
             {"server", service.https.origin()}});
    }
    const InfoDictionary info(
        json{{"QuelvoOrganizationConnectionsEnabled", true}, {"QuelvoOrganizationScopes", scopes}});
    // `info` took its own copy of the list, so removing the last entry (index 16) affects only the
    // second dictionary.
    scopes.erase(16);
    const InfoDictionary sixteen(
        json{{"QuelvoOrganizationConnectionsEnabled", true}, {"QuelvoOrganizationScopes", scopes}});
    ASSERT_EQ(QuelvoOrganizationScope::readOrNone(sixteen).size(), 16u);

    present(QuelvoOrganizationScope::readOrNone(info));
    // With no scope to take a kind from, the page words itself for teams and offers neither a menu
    // nor an access view.
    EXPECT_TRUE(shows("Connected teams"));
    EXPECT_TRUE(shows("No teams connected on this computer yet."));
    EXPECT_FALSE(visible("Choose team\u2026"));
    EXPECT_EQ(view->accessView(), nullptr);
}

TEST_F(QuelvoOrganizationSetupViewTest, LeavingThePageWhileACodeIsShownStopsTheWait) {
    present({school()});
    ASSERT_TRUE(reaches(Kind::idle));
    click(button("Request approval"));
    ASSERT_TRUE(reaches(Kind::waiting));
    // Waits for a first claim, so that the page is left while the repeated asking is really under
    // way.
    ASSERT_TRUE(iterateUntil([&] { return service.requestsTo("pair/claim") >= 1; }));
    // Leaving suspends the model: the code is dropped and its wait ends with it.
    window.unset_child();
    // Checked without running the main loop in between: leaving the page must stop the wait at
    // once, not at the next claim.
    EXPECT_EQ(model()->state()->kind, Kind::idle);
    EXPECT_FALSE(model()->busy().get());
    EXPECT_FALSE(model()->hasSavedApproval().get());
}

}  // namespace
}  // namespace quelvo
