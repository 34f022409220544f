/*
 * Takes the device approval view through its states against a local HTTPS service, with a real
 * transport and secret store. Time for the polls is virtual and moved by the tests, while the
 * requests themselves take real time, so the helpers alternate between settling and advancing. The
 * model outlives the view, which lets a test close the view, watch the polling stop and open it
 * again on the same model. The last test uses the complete window instead and checks that it is
 * kept and reused.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "../../../relay/RelayFixtures.hpp"
#include "../WindowDoubles.hpp"
#include "base/InternetDate.hpp"
#include "base/JsonWriter.hpp"
#include "peers/HttpsStandIn.hpp"
#include "peers/SecretStoreTest.hpp"
#include "platform/HttpsTransport.hpp"
#include "platform/ManualExecutor.hpp"
#include "relay/HTTPSRelayPairingClient.hpp"
#include "relay/KeychainRelayCredentialStorage.hpp"
#include "relay/RelayPairingModel.hpp"
#include "views/shell/DeviceApprovalWindow.hpp"
#include "views/shell/RelayPairingView.hpp"

namespace quelvo::window_test {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using peers::StandInReply;
using Kind = RelayPairingModel::State::Kind;

const std::string scope = "kestrels";
using testing::approvedReply;
using testing::devicePairReply;

class RelayPairingViewTest : public peers::SecretStoreTest {
  protected:
    static void SetUpTestSuite() {
        // This function hides the one of the base class, and GoogleTest calls just the most
        // derived, so the base setup has to be called by name.
        peers::SecretStoreTest::SetUpTestSuite();
        startGtk();
    }

    // The window lets go of the view before the view is destroyed. The saved approval is removed
    // last, while the vault and the service are still alive, so it does not stay in the store for
    // later tests.
    ~RelayPairingViewTest() override {
        window.unset_child();
        view.reset();
        window.destroy();
        vault.forget(server(), scope);
    }

    Url server() const { return *Url::parse(standIn.origin()); }

    void open(bool relayEnabled = true) {
        // The model is made on the first call and kept, so reopening shows its present state. The
        // argument therefore has no effect on later calls.
        if (!model) {
            std::unique_ptr<RelayPairingClient> client;
            // Without a client the model reports that pairing is unavailable.
            if (relayEnabled) {
                client = std::make_unique<HTTPSRelayPairingClient>(
                    server(), RelayPairingExchange::defaultExchange(transport, main));
            }
            model = std::make_unique<RelayPairingModel>(std::move(client), vault, clock);
        }
        view = std::make_unique<RelayPairingView>(main, *model, "Booth Laptop");
        window.set_child(*view);
        window.present();
        view_test::drainEvents();
    }
    void close() {
        // Hidden while the view is still inside, so the view sees itself leave the screen before
        // it is destroyed.
        window.hide();
        window.unset_child();
        view.reset();
    }

    bool settle(const std::function<bool()>& done) { return settleWith(main, done); }
    bool shows(const std::string& text) { return view_test::shows(*view, text); }
    Gtk::Button& button(const std::string& name) { return view_test::button(*view, name); }
    bool visible(const std::string& name) {
        Gtk::Widget* widget = view_test::find(*view, name);
        // Drawable means visible and mapped, so a widget that exists on a page not being shown
        // counts as not visible.
        return widget && widget->is_drawable();
    }
    std::size_t claims() const { return standIn.requestsTo("/v1/devices/claim").size(); }

    // Requests a code that the service keeps pending.
    void requestCode() {
        standIn.on("POST", "/v1/devices/pair", StandInReply::json(writeJson(devicePairReply())));
        standIn.on("POST", "/v1/devices/claim",
                   StandInReply::json(R"({"status":"pending","expiresAt":1})"));
        click(button("Request Approval"));
        ASSERT_TRUE(settle([&] { return model->state().kind == Kind::waiting; }))
            << model->state().text;
    }
    // Lets virtual time pass until the next poll reaches the service; the next wait starts only
    // once the last poll has ended.
    void nextPoll() {
        // Pushes virtual time in steps of 100 ms until one more claim has arrived. With a 5 s
        // interval that is about 50 steps, with the executor and network given a chance to work
        // between them.
        const std::size_t before = claims();
        ASSERT_TRUE(settle([&] {
            if (claims() > before) return true;
            main.advance(100ms);
            return false;
        }));
    }

    // The order of these members counts: the transport reads the service's certificate, the vault
    // uses the storage, and the model and view use what stands above them.
    peers::HttpsStandIn standIn;
    ManualExecutor main;
    ManualWallClock clock{testing::relayNow};
    HttpsTransport transport{HttpsTransport::Configuration{standIn.caCertificatePath()}};
    KeychainRelayCredentialStorage storage{serviceName("approval-window")};
    RelayDeviceVault vault{storage};
    std::unique_ptr<RelayPairingModel> model;
    Gtk::Window window;
    std::unique_ptr<RelayPairingView> view;
};

TEST_F(RelayPairingViewTest, RequestsACodeAndSavesTheApprovalAtTheNextPoll) {
    open();
    EXPECT_TRUE(shows("Cloud Relay Connection"));
    auto* name = dynamic_cast<Gtk::Entry*>(view_test::find(*view, "Device name"));
    ASSERT_TRUE(name);
    EXPECT_EQ(name->get_text(), "Booth Laptop");
    screenshot(*view, "RelayPairingView-form");

    // The spaces around the name are there to be trimmed: the request below must carry Gym Laptop.
    name->set_text("  Gym Laptop ");
    requestCode();
    EXPECT_EQ(json::parse(standIn.requestsTo("/v1/devices/pair")[0].body)["name"], "Gym Laptop");
    EXPECT_TRUE(shows("Waiting for an administrator"));
    EXPECT_TRUE(shows("0123456789AB"));
    EXPECT_TRUE(shows("Code expires at " + RelayPairingView::shortTime(testing::relayNow + 600s)));
    EXPECT_TRUE(shows("Checking for approval…"));
    screenshot(*view, "RelayPairingView-waiting");

    // The first poll comes 5 s after the window came on screen, not before.
    main.advance(RelayPairingView::pollInterval - 1ms);
    main.runUntilIdle();
    EXPECT_EQ(claims(), 0u);
    // Set before the last millisecond passes, so the very first poll already meets the approval.
    standIn.on("POST", "/v1/devices/claim", StandInReply::json(writeJson(approvedReply())));
    // One millisecond short of the interval gave no claim, and this one completes it, which pins
    // the poll to the exact interval.
    main.advance(1ms);
    ASSERT_TRUE(settle([&] { return model->state().kind == Kind::connected; }));
    EXPECT_EQ(claims(), 1u);
    // The model can be connected before the view has caught up, so the text is waited for as well.
    EXPECT_TRUE(settle([&] { return shows("Device approval saved"); }));
    EXPECT_TRUE(shows("Kestrels Athletics"));
    EXPECT_TRUE(shows("Approval expires " +
                      RelayPairingView::abbreviatedDate(testing::relayNow + 24h) +
                      ". Cloud relay publishing is not enabled yet."));
    EXPECT_FALSE(visible("Request Approval"));
    screenshot(*view, "RelayPairingView-saved");
}

TEST_F(RelayPairingViewTest, PollsGoOnInEveryStateAndStopWhenTheWindowCloses) {
    open();
    requestCode();
    nextPoll();
    nextPoll();
    EXPECT_EQ(model->state().kind, Kind::waiting);
    close();
    // The code is abandoned: no poll claims it, and the form comes back.
    EXPECT_EQ(model->state().kind, Kind::idle);
    const std::size_t before = claims();
    // Long enough for three polls, had the closed view left its timer running.
    main.advance(3 * RelayPairingView::pollInterval);
    main.runUntilIdle();
    EXPECT_EQ(claims(), before);
    open();
    EXPECT_TRUE(visible("Request Approval"));
    EXPECT_FALSE(shows("0123456789AB"));
}

TEST_F(RelayPairingViewTest, CancelReturnsToTheFormWithTheNameKept) {
    open();
    auto* name = dynamic_cast<Gtk::Entry*>(view_test::find(*view, "Device name"));
    name->set_text("Press Box");
    requestCode();
    click(button("Cancel"));
    EXPECT_EQ(model->state().kind, Kind::idle);
    EXPECT_TRUE(visible("Request Approval"));
    // The same entry as before the request: cancelling goes back to the form without building a
    // new one.
    EXPECT_EQ(name->get_text(), "Press Box");
}

TEST_F(RelayPairingViewTest, ARefusedNameShowsInRedAboveTheForm) {
    open();
    auto* name = dynamic_cast<Gtk::Entry*>(view_test::find(*view, "Device name"));
    // A name of 81 characters is refused on this side, so the service must not see a pairing
    // request at all.
    name->set_text(std::string(81, 'n'));
    click(button("Request Approval"));
    ASSERT_TRUE(settle([&] { return model->state().kind == Kind::failed; }));
    EXPECT_TRUE(view_test::shows(*view, "Enter a short name for this computer.", "quelvo-failure"));
    EXPECT_TRUE(standIn.requestsTo("/v1/devices/pair").empty());
    EXPECT_TRUE(visible("Request Approval"));
}

TEST_F(RelayPairingViewTest, ForgettingAsksFirst) {
    open();
    requestCode();
    // Replaces the pending reply before time moves on, so the next poll connects.
    standIn.on("POST", "/v1/devices/claim", StandInReply::json(writeJson(approvedReply())));
    main.advance(RelayPairingView::pollInterval);
    ASSERT_TRUE(settle([&] { return model->state().kind == Kind::connected; }));

    click(button("Forget This Device…"));
    ASSERT_TRUE(view->confirmation());
    EXPECT_TRUE(model->hasSavedApproval());
    // Opening the question must delete nothing, and neither must cancelling it; the approval goes
    // with the second answer.
    view->confirmation()->response(Gtk::ResponseType::CANCEL);
    EXPECT_TRUE(model->hasSavedApproval());

    click(button("Forget This Device…"));
    view->confirmation()->response(Gtk::ResponseType::ACCEPT);
    EXPECT_FALSE(model->hasSavedApproval());
    // Loaded for the same moment the approval was given, so its absence comes from forgetting and
    // not from expiry. This looks in the vault itself and not just at the model.
    EXPECT_FALSE(vault.load(server(), scope, testing::relayNow));
    EXPECT_TRUE(visible("Request Approval"));
}

TEST_F(RelayPairingViewTest, WithoutRelayPairingThereIsNothingToClick) {
    open(false);
    EXPECT_TRUE(shows("Device pairing is not enabled in this build."));
    EXPECT_TRUE(
        shows("Direct broadcasting is unchanged. Cloud relay will be available after the "
              "test service is ready."));
    EXPECT_FALSE(visible("Request Approval"));
    EXPECT_FALSE(visible("Cancel"));
    // Two intervals pass to show that no poll starts and moves the model out of its unavailable
    // state.
    main.advance(2 * RelayPairingView::pollInterval);
    main.runUntilIdle();
    EXPECT_EQ(model->state().kind, Kind::unavailable);
    screenshot(*view, "RelayPairingView-unavailable");
}

TEST_F(RelayPairingViewTest, TheWindowIsMadeOnceAndStartsFromTheComputersNameWhenReopened) {
    // The window builds its own view, so the model is made here and the fixture's open helper is
    // not used.
    model = std::make_unique<RelayPairingModel>(
        std::make_unique<HTTPSRelayPairingClient>(
            server(), RelayPairingExchange::defaultExchange(transport, main)),
        vault, clock);
    std::unique_ptr<DeviceApprovalWindow> held;
    // The computer's name is empty here, so the form falls back to a general one.
    DeviceApprovalWindow& first = DeviceApprovalWindow::open(held, main, *model, "");
    auto* name = dynamic_cast<Gtk::Entry*>(view_test::find(first.view(), "Device name"));
    ASSERT_TRUE(name);
    EXPECT_EQ(name->get_text(), "Quelvo computer");
    name->set_text("Edited");
    // Opening it while it is on screen brings back the same window and must not overwrite what was
    // typed.
    EXPECT_EQ(&DeviceApprovalWindow::open(held, main, *model, ""), &first);
    EXPECT_EQ(name->get_text(), "Edited");
    EXPECT_TRUE(first.is_visible());
    EXPECT_EQ(first.get_title(), "Device Approval");

    // Closing hides the window and keeps it alive, so the reference and the entry pointer stay
    // valid below. Reopening then puts the starting name back in place of Edited.
    first.close();
    view_test::drainEvents();
    EXPECT_FALSE(first.is_visible());
    EXPECT_EQ(&DeviceApprovalWindow::open(held, main, *model, ""), &first);
    EXPECT_TRUE(first.is_visible());
    EXPECT_EQ(name->get_text(), "Quelvo computer");
    held->destroy();
}

}  // namespace
}  // namespace quelvo::window_test
