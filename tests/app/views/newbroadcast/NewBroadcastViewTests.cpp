#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "app/model/GameServiceDoubles.hpp"
#include "app/model/ModelHarness.hpp"
#include "app/views/ViewProbe.hpp"
#include "app/views/WindowDoubles.hpp"
#include "app/views/scorekeeper/WebViewProbe.hpp"
#include "assembly/ApplicationParts.hpp"
#include "base/QuelvoError.hpp"
#include "games/GameService.hpp"
#include "model/BroadcastState.hpp"
#include "model/CaptureDeviceCatalogue.hpp"
#include "model/ContentControls.hpp"
#include "model/GameLoaders.hpp"
#include "model/GameLoading.hpp"
#include "model/InputSettings.hpp"
#include "model/LiveScoreLoop.hpp"
#include "model/LocalScoring.hpp"
#include "model/LogoFetcher.hpp"
#include "model/ProgramControl.hpp"
#include "organization/QuelvoOrganizationGame.hpp"
#include "peers/GameServiceStandIn.hpp"
#include "peers/PrivateUserFolders.hpp"
#include "peers/TemporaryFolder.hpp"
#include "platform/AtomicFile.hpp"
#include "platform/HttpsTransport.hpp"
#include "platform/InfoDictionary.hpp"
#include "relay/KeychainRelayCredentialStorage.hpp"
#include "scoring/LocalScoringDocument.hpp"
#include "scoring/ScoringFixtures.hpp"
#include "scoring/ScriptedLocalScoringStore.hpp"
#include "views/newbroadcast/BrandingPage.hpp"
#include "views/newbroadcast/NewBroadcastView.hpp"
#include "views/newbroadcast/RouteChoicePage.hpp"
#include "views/newbroadcast/SegmentedPicker.hpp"
#include "views/organizationviews/QuelvoOrganizationAccessView.hpp"
#include "views/scorekeeper/ScorekeeperHosting.hpp"
#include "views/shell/QuelvoMainWindow.hpp"
#include "views/workspace/QuelvoWorkspace.hpp"

namespace quelvo::model_test {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using Page = NewBroadcastFlow::Page;
using Step = BroadcastSetupDraft::Step;

// The default id for savedRecord(). The damaged game test also builds the store's file name from
// it.
const char* const savedID = "2b3c4d5e-6f70-4182-9a3b-4c5d6e7f8091";
const char* const invalidDestination = "The assigned streaming destination is invalid.";
const std::string keyPrefix = "pk_test_public_";
// Built from keyPrefix, which must stay above it: globals in one source file are initialised from
// top to bottom.
const std::string publicKey = keyPrefix + std::string(31, 'K');

using peers::privateDataHome;

// The call is what counts. It runs while globals are initialised, before any test starts, and
// nothing reads the reference afterwards.
[[maybe_unused]] const fs::path& installedHome = privateDataHome();

json savedRecord(const std::string& id = savedID) {
    return testing::localGameRecord("volleyball", id);
}

// A PNG logo of `side` pixels, drawn with Cairo.
fs::path pngLogo(const peers::TemporaryFolder& folder, int side) {
    // The file is always logo.png, so a second call for the same folder overwrites the first
    // picture. Copy the file before asking for another size.
    auto surface = Cairo::ImageSurface::create(Cairo::Surface::Format::ARGB32, side, side);
    auto context = Cairo::Context::create(surface);
    context->set_source_rgb(0.9, 0.2, 0.1);
    context->paint();
    const fs::path file = folder.path() / "logo.png";
    surface->write_to_png(file.string());
    return file;
}

// The top-left quarter of the program's latest frame, where the scoreboard sits by default: the
// test slate under it stands still.
std::vector<std::byte> scoreboardCorner(const ProgramFrameStore& program) {
    // Gives an empty vector when no frame has been drawn yet, and callers have to check for that.
    // The bytes are copied, so an early result can be compared with a much later frame.
    const FrameRef frame = program.latest();
    std::vector<std::byte> corner;
    if (!frame) return corner;
    for (std::int32_t y = 0; y < frame->height() / 2; ++y) {
        // Takes the left half of each row in the upper half. A frame of 1920 by 1080 gives 540
        // rows of 960 pixels.
        const auto row =
            frame->row(y).first(std::size_t(frame->width() / 2) * ProgramFrame::bytesPerPixel);
        corner.insert(corner.end(), row.begin(), row.end());
    }
    return corner;
}

class NewBroadcastViewTest : public ::testing::Test {
  protected:
    // With the main window's theme: one test shows the whole window.
    static void SetUpTestSuite() { window_test::startGtk(); }

    NewBroadcastViewTest() {
        // Removes what an earlier test left in the application's data folder, so that no test
        // depends on the order they run in. It is no error if the folder does not exist.
        fs::remove_all(privateDataHome() / "Zorvanta Quelvo");
        harness.info = InfoDictionary(json{{"QuelvoEmbeddedScoringEnabled", true}});
        ScriptedLocalScoringStore::Options options;
        options.rulesProgram = QUELVO_RULES_PROGRAM;
        // Looks at diskFull on each write, so a test can make saving fail and work again after the
        // store has been built. It throws before anything is written, which leaves the files as
        // they were.
        options.write = [this](std::string_view bytes, const fs::path& file,
                               ScriptedLocalScoringStore::WriteMode mode) {
            if (diskFull) throw QuelvoError(ScriptedLocalScoringStore::notSaved);
            ScriptedLocalScoringStore::writeAtomically(bytes, file, mode);
        };
        store = std::make_shared<ScriptedLocalScoringStore>(
            scoring.path() / "Local Scoring",
            *AtomicFile::read(QUELVO_SOURCE_DIR "/share/zorvanta-quelvo/LocalScorekeeper/rules.js"),
            options);
        // Set here, before the tests first ask the harness for its model.
        harness.localScoringStore = store;
    }

    ~NewBroadcastViewTest() override {
        // The window goes before the sheet it shows, and the events still queued are run while the
        // harness and model exist. Left to the members' own destruction, late callbacks could
        // reach a model that is gone.
        if (window) window->destroy();
        sheet.reset();
        view_test::drainEvents();
    }

    // The model over the game service client and HTTPS transport, talking to the stand-in.
    void overGameService() {
        // One live game and one school event for the service to answer with. The loaders then
        // replace the harness's own, so this has to run before present() asks for the model.
        standIn.addGame(testing::liveGameRow());
        standIn.addSchoolEvent(testing::sportsGameRow());
        harness.loaders = GameLoaders::over(
            service, std::make_shared<LogoFetcher>(transport, harness.workers, harness.main),
            harness.main);
    }

    // Builds a fresh window and sheet over the harness's model. Parts a test passes in are kept,
    // apart from the clipboard, and the chooser is filled in from the harness when none is given.
    // The events are drained before returning, so controls can be looked up at once.
    NewBroadcastView& present(NewBroadcastView::Parts parts = {}) {
        // Reports success at once and leaves the desktop's clipboard alone.
        parts.clipboard = [](const std::string&, std::function<void(bool)> done) { done(true); };
        if (!parts.chooser) parts.chooser = harness.chooser.get();
        window = std::make_unique<Gtk::Window>();
        window->set_default_size(720, 570);
        QuelvoModel& model = harness.model();
        // Closing is only counted, so the sheet stays in its window and a test can still look at
        // the page it turns to.
        sheet = std::make_unique<NewBroadcastView>(
            std::make_unique<NewBroadcastFlow>(model, [this] { ++dismissals; }),
            NewBroadcastView::Shown{model.broadcast(), model.loading(), model.scores(),
                                    model.messages()},
            std::move(parts));
        window->set_child(*sheet);
        window->present();
        view_test::drainEvents();
        return *sheet;
    }

    NewBroadcastFlow& flow() { return sheet->flow(); }
    BroadcastState& broadcast() { return harness.model().broadcast(); }
    ProgramControl& program() { return harness.model().program(); }

    // The first control of kind W named `name`, in tree order.
    template <typename W = Gtk::Widget>
    W& control(const std::string& name) {
        view_test::drainEvents();
        W* found = nullptr;
        // A hidden widget is skipped along with everything below it, so a control on a page that
        // is not showing is not found.
        std::function<void(Gtk::Widget&)> walk = [&](Gtk::Widget& widget) {
            if (found || !widget.get_visible()) return;
            auto* typed = dynamic_cast<W*>(&widget);
            // The search must give back this very widget. Otherwise a box that merely contains the
            // named control would match first.
            if (typed && view_test::find(widget, name) == &widget) found = typed;
            for (Gtk::Widget* child = widget.get_first_child(); child;
                 child = child->get_next_sibling()) {
                walk(*child);
            }
        };
        walk(*sheet);
        // Throwing fails the test with the name that was missing, and spares callers a check for
        // null.
        if (!found) throw std::runtime_error("no control named " + name);
        return *found;
    }
    void click(const std::string& name) {
        auto& button = control<Gtk::Button>(name);
        // A user could not press a disabled button, so the test must not either. The failure
        // leaves this helper alone, and the calling test goes on.
        ASSERT_TRUE(button.is_sensitive()) << name;
        view_test::click(button);
        view_test::drainEvents();
    }
    void type(const std::string& name, const std::string& text) {
        // Replaces the whole text. Gtk::Editable covers plain and password entries alike, so one
        // helper serves both.
        control<Gtk::Editable>(name).set_text(text);
        view_test::drainEvents();
    }
    bool sensitive(const std::string& name) {
        Gtk::Widget& widget = control(name);
        // Checks the ancestors too, since a control can be disabled through the box or page that
        // holds it.
        for (Gtk::Widget* w = &widget; w; w = w->get_parent()) {
            if (!w->get_sensitive()) return false;
        }
        return widget.get_visible();
    }
    bool shows(const std::string& text) { return view_test::shows(*sheet, text); }
    void shoot(const std::string& name) {
        view_test::drainEvents();
        view_test::screenshot(*sheet, "NewBroadcast" + name);
    }
    bool settle(const std::function<bool()>& done) {
        // Returns false if the condition never came true, which callers wrap in ASSERT_TRUE. The
        // events are drained afterwards so that the widgets show the result.
        const bool held = harness.settleUntil(done);
        view_test::drainEvents();
        return held;
    }
    // Types the create route's entries and walks to the review.
    void walkToReview() {
        click("Create broadcast");
        type("Title", "North vs South");
        click("Continue");
        type("Home team name", "North");
        type("Away team name", "South");
        click("Continue");
        type("Stream key", "abcd-efgh-ijkl-mnop");
        click("Continue");
        // Reports the flow's issue if a page refused to go on, which says more than the later
        // failures it would cause.
        ASSERT_EQ(flow().page(), Page::review) << flow().issue().value_or("");
    }

    // Declared first and so destroyed last: the store keeps its files in this folder.
    peers::TemporaryFolder scoring;
    // While true, each write by the store fails with its "not saved" message.
    bool diskFull = false;
    std::shared_ptr<ScriptedLocalScoringStore> store;
    // The real engine, for a test that runs the program; it outlives the harness's model.
    std::optional<window_test::SlateEngine> slate;
    // Before the transport, which ends its running transfers on the harness executor as it goes.
    ModelHarness harness;
    // Stands before the transport, the origin and the service, which read its certificate path and
    // address while they are being constructed.
    peers::GameServiceStandIn standIn;
    HttpsTransport transport{HttpsTransport::Configuration{standIn.http().caCertificatePath()}};
    const Url origin = *Url::parse(standIn.http().origin());
    GameService service{
        GameServiceConfiguration{origin, Secret(publicKey), origin, Secret(publicKey), keyPrefix},
        transport};
    std::unique_ptr<Gtk::Window> window;
    std::unique_ptr<NewBroadcastView> sheet;
    int dismissals = 0;
};

TEST_F(NewBroadcastViewTest, ACodeTypedWithSpacesLoadsTheGameFromTheServiceAndCloses) {
    overGameService();
    present();
    shoot("RouteChoice");
    click("Use a game code");
    EXPECT_TRUE(shows("Have a game code?"));
    // Enter in the entry is tried as well as the button, because activation does not pass through
    // the button's disabled state. None of these texts may start a load.
    for (const char* bad : {"1234", "123456", "\uFF15\uFF12\uFF18\uFF11\uFF17", "52 17"}) {
        SCOPED_TRACE(bad);
        type("Game code", bad);
        EXPECT_FALSE(sensitive("Load Game"));
        control<Gtk::Entry>("Game code").activate();
        EXPECT_FALSE(harness.model().loading().gameLoading().get());
    }
    type("Game code", " 52817 ");
    shoot("GameCode");
    click("Load Game");
    EXPECT_EQ(broadcast().gameCode().get(), "52817");
    // The request is under way here, and until it ends the code, Cancel and Back are all disabled.
    EXPECT_TRUE(harness.model().loading().gameLoading().get());
    EXPECT_FALSE(sensitive("Game code"));
    EXPECT_FALSE(sheet->cancelButton().is_sensitive());
    EXPECT_FALSE(sheet->footer().backButton().is_sensitive());
    ASSERT_TRUE(settle([&] { return dismissals > 0; }));
    EXPECT_EQ(dismissals, 1);
    ASSERT_TRUE(broadcast().gameSession().get());
    EXPECT_EQ(broadcast().gameSession().get()->game.broadcastCode, "52817");
    // A single request shows that neither the refused codes nor a second activation reached the
    // service.
    EXPECT_EQ(standIn.http().requestsTo(peers::GameServiceStandIn::gamesPath).size(), 1u);
    shoot("ResetPage");
    // The window still holds the sheet, which now offers to reset the loaded broadcast.
    EXPECT_TRUE(
        shows("Reset this setup before loading a different broadcast. Recordings and the "
              "YouTube event are kept."));
}

TEST_F(NewBroadcastViewTest, AFailedLoadStaysOpenWithTheCodeAndTheModelsMessage) {
    overGameService();
    present();
    click("Use a game code");
    type("Game code", "40619");
    click("Load Game");
    // Waits for the loading flag to fall, as a failed load never closes the sheet and dismissals
    // would stay at 0.
    ASSERT_TRUE(settle([&] { return !harness.model().loading().gameLoading().get(); }));
    EXPECT_EQ(dismissals, 0);
    EXPECT_EQ(control<Gtk::Entry>("Game code").get_text(), "40619");
    EXPECT_TRUE(
        shows("Enter a scheduled game's five-digit code. 40619 is reserved for Cloud tests."))
        << ::testing::PrintToString(view_test::shownTexts(*sheet));
    shoot("GameCodeFailed");
    // The sheet's message is read whole, on a second line where it needs one.
    const Gtk::Label& message = sheet->messageBar().firstMessage();
    // The label's text is complete even when it is drawn cut short, so the layout is asked whether
    // it had to shorten it.
    EXPECT_FALSE(pango_layout_is_ellipsized(const_cast<Gtk::Label&>(message).get_layout()->gobj()));
}

TEST_F(NewBroadcastViewTest, TheCreateRouteWalksToAReadyAdHocBroadcast) {
    present();
    click("Create broadcast");
    shoot("Event");
    // The date's caption stays on one line beside its button.
    std::function<Gtk::Label*(Gtk::Widget&)> caption = [&](Gtk::Widget& widget) -> Gtk::Label* {
        auto* label = dynamic_cast<Gtk::Label*>(&widget);
        if (label && label->get_text() == "Date & time") return label;
        for (Gtk::Widget* child = widget.get_first_child(); child;
             child = child->get_next_sibling()) {
            if (Gtk::Label* found = caption(*child)) return found;
        }
        return nullptr;
    };
    // Found by its visible text, and null if the page has no such label.
    Gtk::Label* date = caption(*sheet);
    ASSERT_NE(date, nullptr);
    EXPECT_EQ(date->get_layout()->get_line_count(), 1);
    // Pressed with nothing typed: the page stays and names the title as missing.
    click("Continue");
    EXPECT_EQ(sheet->issueLine().get_text(), "Enter a broadcast title (up to 160 characters).");
    // An empty result means the accessible label matched. Assistive technology hears "Setup
    // issue:" in front of the words that are shown.
    EXPECT_TRUE(view_test::accessibleMismatch(
                    const_cast<Gtk::Label&>(sheet->issueLine()), Gtk::Accessible::Property::LABEL,
                    "Setup issue: Enter a broadcast title (up to 160 characters).")
                    .empty());
    type("Title", "North vs South");
    type("Venue", "Main Gym");
    click("Continue");
    EXPECT_FALSE(sheet->issueLine().get_visible());
    EXPECT_TRUE(shows("Teams & branding"));
    type("Home team name", "North");
    click("Continue");
    EXPECT_EQ(sheet->issueLine().get_text(), "Enter both team names (up to 160 characters each).");
    type("Away team name", "South");
    shoot("Branding");
    click("Continue");
    EXPECT_TRUE(shows("Where should it go?"));
    // The space makes the key invalid, and the same entry is then corrected without leaving the
    // page.
    type("Stream key", "abcd efgh");
    click("Continue");
    EXPECT_EQ(sheet->issueLine().get_text(), invalidDestination);
    type("Stream key", "abcd-efgh-ijkl-mnop");
    shoot("Destination");
    // The key is typed masked and never shown in any label.
    EXPECT_FALSE(control<Gtk::PasswordEntry>("Stream key").get_show_peek_icon());
    // Searches for the first half of the key, so a partly masked key in a label would be caught as
    // well.
    for (const std::string& text : view_test::shownTexts(*sheet)) {
        EXPECT_EQ(text.find("abcd-efgh"), std::string::npos) << text;
    }
    click("Continue");
    shoot("Review");
    EXPECT_TRUE(shows("Ready to prepare"));
    EXPECT_TRUE(shows("North vs South"));
    EXPECT_TRUE(shows("YouTube \u00B7 Stream key"));
    EXPECT_TRUE(shows("In YouTube Studio"));
    click("Prepare broadcast");
    // The session exists as soon as the click returns, so there is nothing to wait for.
    ASSERT_TRUE(broadcast().adHocSession().get());
    EXPECT_EQ(broadcast().adHocSession().get()->venue(), "Main Gym");
    EXPECT_EQ(broadcast().destination()->streamKey().reveal(), "abcd-efgh-ijkl-mnop");
    EXPECT_EQ(dismissals, 1);
    EXPECT_TRUE(flow().draft().streamKey.empty());
    // The volleyball game is kept in the local scoring store.
    EXPECT_TRUE(
        fs::exists(store->root() / (broadcast().adHocSession().get()->id().lowerText() + ".json")));
}

// A game set up in the sheet, scored in the main window's local scorekeeper while the program
// runs on the real engine: the program's scoreboard takes every saved score.
TEST_F(NewBroadcastViewTest, ALocalGameFromTheSheetIsScoredInTheMainWindowAndReachesTheBoard) {
    // The engine control and the device catalogue are exchanged before present() asks for the
    // model. The slate is declared ahead of the harness, so it outlives the model that uses it.
    slate.emplace();
    harness.engine.reset();
    harness.realEngine = slate->control;
    harness.catalogue = std::make_shared<CaptureDeviceCatalogue>(slate->video, slate->audio);
    present();
    walkToReview();
    click("Prepare broadcast");
    ASSERT_TRUE(broadcast().adHocSession().get());
    // Preparing a volleyball game also makes it the game the local scorekeeper opens, which the
    // rest of this test depends on.
    ASSERT_EQ(harness.model().localScoring().localScoringGameID().get(),
              broadcast().adHocSession().get()->id());
    // The window can hold one child, so the sheet is taken out to make room for the workspace. The
    // sheet object itself lives on in the fixture.
    window->unset_child();

    QuelvoWorkspace workspace(
        harness.model(), slate->feeds(), window_test::replayPlayback(), *harness.wallClock,
        {QUELVO_SOURCE_DIR "/share/zorvanta-quelvo/icons/zorvanta-quelvo.png"});
    const window_test::TestWindowActions actions(*window, workspace.actions());
    // No scoring scope is configured, so the keyring is never reached.
    const KeychainRelayCredentialStorage approvals("org.zorvanta.Quelvo.test.new-broadcast");
    peers::TemporaryFolder websiteData;
    ScorekeeperCoordination scoring(harness.model().info(), *harness.defaults, harness.main,
                                    websiteData.path().string(),
                                    QuelvoScoringCoordinator::standardDependencies(
                                        transport, harness.main, approvals, *harness.wallClock));
    WorkspaceViewState& view = workspace.viewState();
    QuelvoModel& model = harness.model();
    const std::unique_ptr<LocalScorekeeper> local =
        ApplicationParts::makeLocalScorekeeper(model.localScoring());
    ScorekeeperHosting scorekeeper(model.localScoring(), *local,
                                   QuelvoMainWindow::scorekeeperOperations(model, view, scoring),
                                   view, scoring, QuelvoOrganizationAccessView::approvalOnly);
    workspace.hostScorekeeper(scorekeeper);
    window->set_default_size(1240, 920);
    window->set_child(workspace);
    view_test::drainEvents();
    view_test::screenshot(workspace, "LocalScoringBeforeScorekeeper");

    // A reference to the published status, so the conditions below see each new value without
    // asking again.
    const EngineStatus& status = program().status().get();
    harness.model().inputs().setTestTone(true);
    harness.model().program().connect();
    ProgramPreview& monitor = workspace.monitor().preview();
    // The engine works in real time and the monitor draws on the window's frames.
    const auto live = [&](const std::function<bool()>& done) {
        return window_test::settleWith(harness.main, done, 120);
    };
    // Waits for three things: the program runs, the model is no longer busy, and the monitor has
    // drawn a frame. Before that the corner could be empty.
    ASSERT_TRUE(live(
        [&] { return status.running && !program().busy().get() && monitor.framesShown() > 0; }));

    view.showScorekeeper.assign(true);
    // Kept so that the end of the test can check that the very same page is still loaded.
    WebKitWebView* page = local->web().get();
    ASSERT_TRUE(page);
    EXPECT_TRUE(scorekeeper.get_visible());
    EXPECT_FALSE(workspace.checklist().get_visible());
    // Revision 0 is the document before any score, the starting point for the count of three
    // below.
    ASSERT_TRUE(view_test::pageShows(page, "#status", "revision 0"));
    ASSERT_TRUE(view_test::pageShows(page, "#home .name", "North"));
    const ProgramFrameStore& program = slate->control->frames();
    // The picture before any score. It is compared twice: first to show that it stands still, then
    // to show that a score changes it.
    const std::vector<std::byte> unscored = scoreboardCorner(program);
    ASSERT_FALSE(unscored.empty());
    // Half a second of program later, nothing but a score would change there.
    const auto drawn = monitor.framesShown();
    ASSERT_TRUE(live([&] { return monitor.framesShown() > drawn + 15; }));
    // Over 15 more frames the corner has stayed the same, so a difference seen later can be put
    // down to the score.
    ASSERT_EQ(scoreboardCorner(program), unscored);
    EXPECT_TRUE(view_test::saveScreenshotWithPage(*window, page, "LocalScoringBeforeScore"));
    // Two points for home and one for away, so the two sides cannot be mixed up unnoticed.
    for (const char* team : {"home", "away", "home"}) {
        ASSERT_TRUE(view_test::clickInPage(
            page, std::string("button[data-team=") + team + "][data-points='1']"));
        ASSERT_TRUE(view_test::pageShows(page, "#status", "Saved on this computer"));
    }
    // Three saved clicks take the document from revision 0 to 3.
    ASSERT_TRUE(view_test::pageShows(page, "#status", "revision 3"));
    // A volleyball page shows the points of the set under way.
    EXPECT_TRUE(view_test::pageShows(page, "#home .score", "2"));
    // The points belong to the first set, which is still under way, so the sets stay at 0–0.
    EXPECT_TRUE(view_test::pageShows(page, "#period", "Set 1 · Sets 0–0"));
    const Published<Scoreboard>& board = harness.model().content().scoreboard();
    // The board is updated after the page has reported its save, so it is waited for.
    ASSERT_TRUE(view_test::iterateUntil([&] { return board->homeScore == 2; }, 30));
    EXPECT_EQ(board->awayScore, 1);
    EXPECT_EQ(board->home, "North");
    EXPECT_EQ(harness.model().scores().scoreStatus().get(), LocalScoring::savedStatus);
    // The program's scoreboard changes with the new score, and the monitor draws a frame of it.
    ASSERT_TRUE(live([&] { return scoreboardCorner(program) != unscored; }));
    // Counted after the corner has changed, so the next frame the monitor draws comes later than
    // that change.
    const auto shown = monitor.framesShown();
    ASSERT_TRUE(live([&] { return monitor.framesShown() > shown; }));
    EXPECT_TRUE(view_test::saveScreenshotWithPage(*window, page, "LocalScoringScored"));

    // Back to the broadcast controls: the checklist returns and the page stays loaded.
    view_test::click(view_test::button(scorekeeper.localPanel(), "Back to Broadcast"));
    EXPECT_FALSE(view.showScorekeeper.get());
    EXPECT_TRUE(workspace.checklist().get_visible());
    EXPECT_EQ(local->web().get(), page);
    // The program is stopped, and the stop waited for, while the workspace and its monitor still
    // exist.
    harness.model().program().stop();
    ASSERT_TRUE(live([&] { return !status.running; }));
    // The workspace is a local that ends with this test, whereas the window belongs to the
    // fixture, so they are parted first.
    window->unset_child();
}

TEST_F(NewBroadcastViewTest, AFailedPrepareKeepsTheReviewTheDraftAndTheKey) {
    present();
    walkToReview();
    // Switched on after the walk, so that the save made by Prepare is the one that fails.
    diskFull = true;
    click("Prepare broadcast");
    EXPECT_EQ(sheet->issueLine().get_text(), ScriptedLocalScoringStore::notSaved);
    // The failure costs the user nothing: page, title and key are all still there, and no
    // half-made session is left in the model.
    EXPECT_EQ(flow().page(), Page::review);
    EXPECT_EQ(flow().draft().streamKey.reveal(), "abcd-efgh-ijkl-mnop");
    EXPECT_EQ(flow().draft().title, "North vs South");
    EXPECT_EQ(dismissals, 0);
    EXPECT_FALSE(broadcast().adHocSession().get());
    shoot("ReviewFailed");
    // The same click now succeeds with nothing typed again.
    diskFull = false;
    click("Prepare broadcast");
    EXPECT_TRUE(broadcast().adHocSession().get());
    EXPECT_EQ(dismissals, 1);
}

TEST_F(NewBroadcastViewTest, BackAtEachPageReturnsOneStepAndOutOfARouteForgetsTheKey) {
    present();
    walkToReview();
    click("Back");
    EXPECT_EQ(flow().page(), Page::destination);
    // The key is still in its entry one page back, as moving between the steps does not clear it.
    EXPECT_EQ(control<Gtk::PasswordEntry>("Stream key").get_text(), "abcd-efgh-ijkl-mnop");
    click("Back");
    EXPECT_EQ(flow().page(), Page::branding);
    EXPECT_EQ(control<Gtk::Entry>("Away team name").get_text(), "South");
    // A press on the progress row, which leads back to an earlier step. "Review" lies ahead of the
    // event step and is disabled, although it was reached before.
    click("Event");
    EXPECT_EQ(flow().page(), Page::event);
    EXPECT_FALSE(sensitive("Review"));
    click("Back");
    EXPECT_EQ(flow().page(), Page::routeChoice);
    EXPECT_TRUE(flow().draft().streamKey.empty());
    // The other two routes have a single page here, so one press of Back returns to the choice.
    for (const char* card : {"Use a game code", "Zorvanta School or Team"}) {
        SCOPED_TRACE(card);
        click(card);
        EXPECT_NE(flow().page(), Page::routeChoice);
        click("Back");
        EXPECT_EQ(flow().page(), Page::routeChoice);
    }
    // Leaving the route dropped the key but not the rest of the draft, so the title is filled in
    // again.
    click("Create broadcast");
    EXPECT_EQ(control<Gtk::Entry>("Title").get_text(), "North vs South");
}

TEST_F(NewBroadcastViewTest, TeamNamesCountUserPerceivedCharacters) {
    const std::string family = "\U0001F468\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466";
    present();
    click("Create broadcast");
    type("Title", "Families");
    click("Continue");
    type("Home team name", "North");
    // 81 characters to a reader but 2025 bytes, well past 160 if bytes or code points were
    // counted.
    std::string eightyOne;
    for (int i = 0; i < 81; ++i) eightyOne += family;
    type("Away team name", eightyOne);
    click("Continue");
    EXPECT_EQ(flow().page(), Page::destination) << flow().issue().value_or("");
    click("Back");
    // 160 letters and one emoji make 161 characters and are refused. The text typed next has 159
    // letters and makes exactly 160.
    type("Away team name", std::string(160, 's') + family);
    click("Continue");
    EXPECT_EQ(sheet->issueLine().get_text(), "Enter both team names (up to 160 characters each).");
    type("Away team name", std::string(159, 's') + family);
    click("Continue");
    EXPECT_EQ(flow().page(), Page::destination);
}

TEST_F(NewBroadcastViewTest, LogosComeThroughTheTeamLibraryWithinTenMegabytes) {
    present();
    click("Create broadcast");
    type("Title", "North vs South");
    click("Continue");
    // The cast throws if the sheet is not on the branding page, so a walk that stopped early ends
    // the test here.
    auto& branding = dynamic_cast<BrandingPage&>(*sheet->currentPage());
    peers::TemporaryFolder files;
    const fs::path large = files.path() / "large.png";
    fs::copy_file(pngLogo(files, 64), large);
    // Growing the file pads it with zeros to one byte over the limit. The picture in front is
    // still a proper PNG, so size alone is the reason for the refusal.
    fs::resize_file(large, LocalTeamLibrary::maxLogoFileBytes + 1);
    branding.home().load(large);
    EXPECT_EQ(branding.home().error(), LocalTeamLibrary::logoTooLarge);
    EXPECT_FALSE(flow().draft().home.logo);
    // A picture's extension on plain text: the content is read, and the name is not enough.
    const fs::path text = files.write("notes.png", "not a picture");
    branding.home().load(text);
    EXPECT_EQ(branding.home().error(), LocalTeamLibrary::logoUnreadable);

    // A picture of 900 pixels is accepted and comes out logoSide pixels wide. Loading it also
    // clears the error left by the two refusals.
    branding.home().load(pngLogo(files, 900));
    EXPECT_FALSE(branding.home().error());
    ASSERT_TRUE(flow().draft().home.logo);
    // The draft's bytes are decoded again, which shows that they hold a whole picture and gives
    // its true width.
    auto bytes =
        Glib::Bytes::create(flow().draft().home.logo->data(), flow().draft().home.logo->size());
    auto texture = Gdk::Texture::create_from_bytes(bytes);
    EXPECT_EQ(texture->get_width(), LocalTeamLibrary::logoSide);
    type("Home team name", "North");
    // Saving the team stores its name and logo together in the library's file.
    click("Save team on this computer");
    ASSERT_EQ(flow().library().teams().size(), 1u);
    EXPECT_EQ(flow().library().teams()[0].name, "North");
    EXPECT_TRUE(flow().library().teams()[0].logo);
    EXPECT_TRUE(fs::exists(LocalTeamLibrary::defaultFile()));
    shoot("BrandingLogo");
}

class SavedGameViewTest : public NewBroadcastViewTest {
  protected:
    // Runs after the base constructor has made the store and before any present(), so both games
    // are there when the sheet lists them.
    SavedGameViewTest() {
        store->create(savedRecord());
        store->create(savedRecord("3c4d5e6f-7081-4293-8a4b-5c6d7e8f9012"));
    }
    Gtk::Button& entry(std::size_t index) {
        // Finds the button on the current page, which must be the route choice: the cast throws on
        // another page and at() throws when there are too few entries. Ask again after changing
        // pages rather than keeping the reference.
        auto& page = dynamic_cast<RouteChoicePage&>(*sheet->currentPage());
        return *page.savedGameButtons().at(index);
    }
};

// Each segmented picker shows its chosen side unmistakably on the sheet's ground: the chosen
// fill against the other's at least 3:1, and the words on each at least 4.5:1.
TEST_F(SavedGameViewTest, EachSegmentedPickerShowsItsChoiceUnmistakably) {
    // Each case names a picker and the clicks that lead to it from the route choice.
    struct Case {
        const char* picker;
        std::function<void()> reach;
    };
    const Case cases[] = {
        {"Event type", [this] { click("Create broadcast"); }},
        {"Organization", [this] { click("Zorvanta School or Team"); }},
        {"Scores",
         [this] {
             view_test::click(entry(0));
             view_test::drainEvents();
         }},
    };
    // Laid under the screenshot, so that transparent parts of the sheet are measured against the
    // colour they have in the window.
    const Gdk::RGBA ground = view_test::themeColour("quelvo_background");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.picker);
        present();
        c.reach();
        auto& picker = control<SegmentedPicker>(c.picker);
        const auto shot =
            view_test::screenshot(*sheet, std::string("segmented-picker-") + c.picker,
                                  {ground.get_red(), ground.get_green(), ground.get_blue()});
        std::uint32_t fills[2] = {}, words[2] = {};
        bool chosen[2] = {};
        for (std::size_t side = 0; side < 2; ++side) {
            Gtk::ToggleButton& option = picker.option(side);
            chosen[side] = option.get_active();
            const graphene_rect_t box = view_test::boundsIn(*sheet, option);
            const int x = int(box.origin.x), y = int(box.origin.y);
            // Four pixels in from the left edge at half height: past the border and before the
            // words, so this is the fill itself.
            fills[side] = view_test::pixelAt(shot, x + 4, y + int(box.size.height) / 2);
            // The words are the pixels that stand out most from the fill.
            double most = 0;
            // Blended edges of the letters lie between the two colours, so the pixel with the
            // highest contrast comes closest to the text's own. The margins of 2 rows and 4
            // columns keep the button's border out of the search.
            for (int row = y + 2; row < y + int(box.size.height) - 2; ++row) {
                for (int column = x + 4; column < x + int(box.size.width) - 4; ++column) {
                    const std::uint32_t pixel = view_test::pixelAt(shot, column, row);
                    const double contrast = view_test::contrastRatio(pixel, fills[side]);
                    if (contrast > most) {
                        most = contrast;
                        words[side] = pixel;
                    }
                }
            }
        }
        // One side must be active and the other not, or the comparison of the two fills would mean
        // nothing.
        ASSERT_NE(chosen[0], chosen[1]);
        EXPECT_GE(view_test::contrastRatio(fills[0], fills[1]), 3.0)
            << std::hex << fills[0] << " beside " << fills[1];
        for (std::size_t side = 0; side < 2; ++side) {
            EXPECT_GE(view_test::contrastRatio(words[side], fills[side]), 4.5)
                << "side " << side << ": " << std::hex << words[side] << " on " << fills[side];
        }
        // Each case gets its own window and sheet, taken down in the same order as in the
        // fixture's destructor.
        window->destroy();
        window.reset();
        sheet.reset();
    }
}

TEST_F(SavedGameViewTest, ASavedGameResumesThroughTheModelAndCloses) {
    present();
    ASSERT_EQ(flow().savedGames().size(), 2u);
    EXPECT_TRUE(shows("Saved scores reopen on this computer. Streaming keys are never saved."));
    // The label ends with the game's time, so only the part before it is compared.
    const std::string label = entry(0).get_label();
    EXPECT_EQ(label.rfind("Lions vs Bears \u00B7 ", 0), 0u) << label;
    view_test::click(entry(0));
    view_test::drainEvents();
    ASSERT_EQ(flow().page(), Page::saved) << flow().issue().value_or("");
    EXPECT_TRUE(shows("Saved local game"));
    EXPECT_TRUE(shows("Lions vs Bears"));
    EXPECT_TRUE(shows("Lions vs Bears \u00B7 0\u20130 sets"));
    EXPECT_TRUE(shows("Scheduled \u00B7 Saved on this computer"));
    // Choosing a saved game selects a local rehearsal, which is why it can be resumed below
    // without a stream key.
    EXPECT_TRUE(flow().draft().localOnly);
    shoot("SavedGame");
    click("Resume game");
    ASSERT_TRUE(broadcast().adHocSession().get());
    EXPECT_EQ(broadcast().adHocSession().get()->title(), "Lions vs Bears");
    EXPECT_EQ(dismissals, 1);
}

TEST_F(SavedGameViewTest, AFreshCopyAsksFirstAndCancelChangesNothing) {
    present();
    view_test::click(entry(0));
    view_test::drainEvents();
    click("Start fresh copy");
    EXPECT_TRUE(shows("Create a separate game. Keep the original history and recordings."));
    click("Prepare fresh copy");
    ASSERT_NE(sheet->confirmation(), nullptr);
    // Answers the dialog directly, as its Cancel button would. The sheet then lets go of it, which
    // the null check shows, and the store still has two games.
    sheet->confirmation()->response(Gtk::ResponseType::CANCEL);
    view_test::drainEvents();
    EXPECT_EQ(sheet->confirmation(), nullptr);
    EXPECT_FALSE(broadcast().adHocSession().get());
    EXPECT_EQ(store->savedGames().size(), 2u);
    click("Prepare fresh copy");
    ASSERT_NE(sheet->confirmation(), nullptr);
    // Accepting adds a third game beside the first two, so the original is neither changed into
    // the copy nor removed.
    sheet->confirmation()->response(Gtk::ResponseType::ACCEPT);
    view_test::drainEvents();
    ASSERT_TRUE(broadcast().adHocSession().get());
    EXPECT_EQ(store->savedGames().size(), 3u);
    EXPECT_EQ(dismissals, 1);
}

TEST_F(SavedGameViewTest, AKeyWithSpacesIsRefusedBeforeResumingAndBackForgetsIt) {
    present();
    view_test::click(entry(1));
    view_test::drainEvents();
    // A saved game begins as a local rehearsal. Turning the switch off makes it a streamed one,
    // for which the key is needed and checked.
    control<Gtk::Switch>("Local rehearsal \u00B7 no streaming destination").set_active(false);
    type("Stream key", "abcd efgh");
    click("Resume game");
    EXPECT_EQ(sheet->issueLine().get_text(), invalidDestination);
    EXPECT_FALSE(broadcast().adHocSession().get());
    // Leaving the saved game forgets both the key and which game was chosen, so neither carries
    // over to the next choice.
    click("Back");
    EXPECT_EQ(flow().page(), Page::routeChoice);
    EXPECT_TRUE(flow().draft().streamKey.empty());
    EXPECT_EQ(flow().savedID(), std::nullopt);
}

TEST_F(NewBroadcastViewTest, ADamagedSavedGameShowsTheStoresWordsAndStaysOnTheChoice) {
    store->create(savedRecord());
    // Valid JSON whose game is a number and not an object, so the fault is found in the document's
    // shape and not by the parser.
    AtomicFile::write(store->root() / (std::string(savedID) + ".json"), "{\"game\": 5}");
    present();
    // Chosen through the flow, so the test does not depend on a damaged file having a button in
    // the list.
    flow().chooseSavedGame(savedID);
    view_test::drainEvents();
    EXPECT_EQ(flow().page(), Page::routeChoice);
    EXPECT_EQ(sheet->issueLine().get_text(), LocalScoringDocument::damaged);
    // A file that cannot be read is reported and left where it is, not deleted.
    EXPECT_TRUE(fs::exists(store->root() / (std::string(savedID) + ".json")));
}

TEST_F(NewBroadcastViewTest, AnOrganizationGameClosesTheSheetWhileItLoads) {
    const char* liveGame = "12121212-3434-4565-8787-909090909090";
    const char* school = "99999999-8888-4777-8666-555555555555";
    // Replaces the dictionary the fixture set, so the scoring flag is given again. One scope of
    // kind "schools" is configured, and the last entry ties the live game to that same school.
    harness.info = InfoDictionary(
        json{{"QuelvoReleaseChannel", "private-next-pilot"},
             {"QuelvoEmbeddedScoringEnabled", true},
             {"QuelvoPrivateScoringPreviewHost", "quelvo-score-pilot1.preview.zorvanta.invalid"},
             {"QuelvoOrganizationConnectionsEnabled", true},
             {"QuelvoOrganizationScopes", json::array({{{"organization", "North High"},
                                                        {"kind", "schools"},
                                                        {"resourceID", school},
                                                        {"server", "https://org.example"}}})},
             {"QuelvoNFHSGameSchools", {{liveGame, school}}}});
    int built = 0;
    NewBroadcastView::Parts parts;
    // Stands in for the organization's setup view and counts how often the sheet asks for one. Its
    // button opens a game in the first scope, as picking one from a schedule would.
    parts.organizationSetup = [&](OrganizationSetupRequest request) {
        ++built;
        auto open = std::make_unique<Gtk::Button>("Open scheduled game");
        // The request is copied into the handler, because the button is pressed long after this
        // function has returned.
        open->signal_clicked().connect([request, liveGame] {
            QuelvoOrganizationGame game;
            game.liveGameId = Uuid::parse(liveGame);
            request.openGame(request.scopes.front(), game);
        });
        return std::unique_ptr<Gtk::Widget>(std::move(open));
    };
    present(std::move(parts));
    click("Zorvanta School or Team");
    shoot("Organization");
    EXPECT_EQ(built, 1);
    // No scope is a team, so no view is built. The "not enabled" text stays away too, because
    // there is a scope of the other kind.
    click("Team");
    EXPECT_EQ(built, 1);
    EXPECT_FALSE(shows("School and Team connections are not enabled in this build."));
    // Coming back builds the view anew, so the count goes to 2.
    click("School");
    EXPECT_EQ(built, 2);
    click("Open scheduled game");
    // The sheet closes as the load starts, not when it ends.
    EXPECT_TRUE(harness.model().loading().gameLoading().get());
    EXPECT_EQ(dismissals, 1);
    // The assignment is posted to the main queue and reaches the games double once that has run.
    // It carries the scope's organization and the live game's id.
    harness.main.runUntilIdle();
    ASSERT_EQ(harness.games.assignments.pending(), 1u);
    EXPECT_EQ(harness.games.assignments.argument(), std::string("North High ") + liveGame);
}

TEST_F(NewBroadcastViewTest, WithoutScopesTheOrganizationPageSaysSoAndOffersTheCode) {
    present();
    click("Zorvanta School or Team");
    EXPECT_TRUE(shows("School and Team connections are not enabled in this build."));
    // The page is no dead end: this button changes to the code route directly.
    click("Have a game code? Use a code instead");
    EXPECT_EQ(flow().page(), Page::gameCode);
}

TEST_F(NewBroadcastViewTest, EscapeCancelsAndTheSheetsDisappearanceForgetsTheKey) {
    present();
    click("Create broadcast");
    // Set through the flow, since the key's own page comes later in the route.
    flow().editDraft([](BroadcastSetupDraft& d) { d.streamKey = Secret("abcd-efgh"); });
    ASSERT_TRUE(view_test::pressKey(*sheet, "Escape"));
    EXPECT_EQ(dismissals, 1);
    // Escape asks to be closed, and here that is only counted. Hiding the window by hand makes the
    // sheet disappear, and the key is checked after that.
    window->set_visible(false);
    view_test::drainEvents();
    EXPECT_TRUE(flow().draft().streamKey.empty());
}

TEST_F(NewBroadcastViewTest, TheResetPageAsksBeforeClearingAndThenShowsTheRoutes) {
    // Loaded before present(), so the sheet opens on its reset page, where neither footer button
    // has anywhere to go.
    harness.model().loading().createAdHoc(youtubeAdHoc());
    present();
    EXPECT_FALSE(sheet->footer().backButton().get_visible());
    EXPECT_FALSE(sheet->footer().forwardButton().get_visible());
    click("Reset Broadcast");
    ASSERT_NE(sheet->confirmation(), nullptr);
    // Accepting clears the session and turns the open sheet to the route choice. A dismissal here
    // would take away the page the user needs next.
    sheet->confirmation()->response(Gtk::ResponseType::ACCEPT);
    view_test::drainEvents();
    EXPECT_FALSE(broadcast().hasLoadedSession());
    EXPECT_EQ(flow().page(), Page::routeChoice);
    EXPECT_EQ(dismissals, 0);
    EXPECT_TRUE(shows("How would you like to begin?"));
}

}  // namespace
}  // namespace quelvo::model_test
