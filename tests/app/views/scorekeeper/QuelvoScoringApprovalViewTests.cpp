#include "views/scorekeeper/QuelvoScoringApprovalView.hpp"

#include <gtest/gtest.h>

#include <future>
#include <memory>

#include "../WindowDoubles.hpp"
#include "base/JsonWriter.hpp"
#include "peers/HttpsStandIn.hpp"
#include "peers/SecretStoreTest.hpp"
#include "platform/GLibMainExecutor.hpp"
#include "relay/HTTPSQuelvoDevicePairingClient.hpp"
#include "relay/KeychainRelayCredentialStorage.hpp"
#include "relay/RelayFixtures.hpp"

namespace quelvo::window_test {
namespace {

using nlohmann::json;
using peers::StandInReply;
using Kind = QuelvoDevicePairingModel::State::Kind;

// The model, the approving reply and the vault's clean-up all use this one scope; an approval is
// stored under the server and the scope together.
const std::string scope = "north-1";

// Holds the stand-in's answer until the test opens it, at the latest when the test ends.
struct Gate {
    std::promise<void> promise;
    std::shared_future<void> opened = promise.get_future().share();
    bool isOpen = false;

    void open() {
        // Setting a promise twice throws. The flag makes open() repeatable, which the destructor
        // relies on after a test has opened the gate itself.
        if (!isOpen) promise.set_value();
        isOpen = true;
    }
    // When a failed ASSERT leaves the test early, this still lets the held reply go before
    // TearDown waits for the model to finish.
    ~Gate() { open(); }
};
// Has to match the code in testing::devicePairReply(), since the waiting state is compared with
// it.
const std::string code = "0123456789AB";

// The approval view over the real device pairing model: the pairing service played by the
// stand-in, the approval kept in the real secret store, everything on the GTK main loop.
class QuelvoScoringApprovalViewTest : public peers::SecretStoreTest {
  protected:
    static void SetUpTestSuite() {
        peers::SecretStoreTest::SetUpTestSuite();
        startGtk();
    }
    // By default pairing succeeds and the first claim is approved. Tests that need the waiting
    // state replace the claim reply before they present the view.
    void SetUp() override {
        standIn.on("POST", "/v2/devices/pair",
                   StandInReply::json(writeJson(testing::devicePairReply())));
        claimsAnswer(testing::deviceApprovedReply(scope));
    }
    // The model is finished first, so no late reply can save an approval after the vault has been
    // cleared.
    void TearDown() override {
        close();
        vault.forget(client.server(), scope);
    }

    // Setting the path again replaces the earlier reply, also while a model is already polling.
    void claimsAnswer(const json& reply) {
        standIn.on("POST", "/v2/devices/claim", StandInReply::json(writeJson(reply)));
    }
    // Pass nullopt for a computer without a host name; the view then fills in its fallback.
    void present(std::optional<std::string> hostName = "scoring-desk") {
        model = std::make_unique<QuelvoDevicePairingModel>(client, scope, vault, clock);
        view = std::make_unique<QuelvoScoringApprovalView>(
            *model, main, "North High School", [this] { ++pagesOpened; }, std::move(hostName));
        view->set_size_request(360, -1);
        window.set_child(*view);
        window.present();
        // visible() depends on widgets being mapped, so the view must be on screen before a test
        // looks at it.
        ASSERT_TRUE(iterateUntil([&] { return view->get_mapped(); }));
    }
    // The view refers to the model, so it is destroyed first. Both stay alive until the model's
    // running work has ended on the main loop.
    void close() {
        window.unset_child();
        if (model) iterateUntil([&] { return !model->busy(); });
        view.reset();
        model.reset();
    }
    // The kind alone is not enough: a remembered approval is already shown while its check is
    // still running, so the model must also be idle.
    bool reaches(Kind kind) {
        return iterateUntil([&] { return model->state().kind == kind && !model->busy(); });
    }
    // A widget that exists but is hidden counts as not visible, and so does one that is missing.
    bool visible(const std::string& name) {
        Gtk::Widget* widget = view_test::find(*view, name);
        return widget && widget->is_drawable();
    }
    bool shows(const std::string& text) { return view_test::shows(*view, text); }
    // Dereferences the lookup directly, so call it only after present(). A widget of another type
    // under that name makes the cast throw.
    Gtk::Entry& nameField() {
        return dynamic_cast<Gtk::Entry&>(*view_test::find(*view, "Computer name"));
    }
    void requestAs(const std::string& name) {
        nameField().set_text(name);
        click(view_test::button(*view, "Request approval"));
    }
    std::size_t requestsTo(const char* path) const { return standIn.requestsTo(path).size(); }

    peers::HttpsStandIn standIn;
    GLibMainExecutor main;
    // Stands at the fixtures' fixed time, so the result does not depend on the machine's clock.
    ManualWallClock clock{testing::relayNow};
    HttpsTransport transport{HttpsTransport::Configuration{standIn.caCertificatePath()}};
    HTTPSQuelvoDevicePairingClient client{*Url::parse(standIn.origin()),
                                          RelayPairingExchange::defaultExchange(transport, main)};
    KeychainRelayCredentialStorage storage{serviceName("approval-view")};
    QuelvoDeviceApprovalVault vault{storage};
    int pagesOpened = 0;
    Gtk::Window window;
    std::unique_ptr<QuelvoDevicePairingModel> model;
    std::unique_ptr<QuelvoScoringApprovalView> view;
};

TEST_F(QuelvoScoringApprovalViewTest, ARequestIsFollowedToItsApprovalAndRemovedAgain) {
    // A claim that stays pending holds the model in the waiting state long enough to inspect it.
    claimsAnswer({{"status", "pending"}});
    present();
    ASSERT_TRUE(reaches(Kind::idle));
    EXPECT_TRUE(shows("Scorekeeping access"));
    EXPECT_TRUE(shows("North High School"));
    EXPECT_TRUE(shows("Approve this computer once to keep score for this school or team."));
    EXPECT_EQ(nameField().get_text(), "scoring-desk");
    EXPECT_FALSE(visible("Disconnect this computer\u2026"));
    view_test::screenshot(window, "scoring-approval-form");

    // The spaces and the newline must be gone from the name the service receives, which is
    // "Scoring Mac".
    requestAs("  Scoring Mac\n");
    // A claim is sent only after the pairing reply has arrived, so from here on the code is known.
    ASSERT_TRUE(iterateUntil([&] { return requestsTo("/v2/devices/claim") >= 1; }));
    ASSERT_EQ(model->state(), (QuelvoDevicePairingModel::State{Kind::waiting, code}));
    EXPECT_EQ(json::parse(standIn.requestsTo("/v2/devices/pair").at(0).body).at("name"),
              "Scoring Mac");
    ASSERT_TRUE(visible("Device approval code " + code));
    EXPECT_TRUE(shows(code));
    EXPECT_TRUE(shows("Waiting for approval\u2026"));
    EXPECT_FALSE(visible("Computer name"));
    click(view_test::button(*view, "Open approval page"));
    EXPECT_EQ(pagesOpened, 1);
    view_test::screenshot(window, "scoring-approval-waiting");

    // The running poll ends with the panel; a fresh start of the model asks afresh.
    close();
    claimsAnswer(testing::deviceApprovedReply(scope));
    present();
    // Idle again because nothing was approved before the close, so the new model finds no saved
    // approval.
    ASSERT_TRUE(reaches(Kind::idle));
    requestAs("Scoring Mac");
    ASSERT_TRUE(reaches(Kind::approved));
    EXPECT_TRUE(shows("Approved for North High"));
    EXPECT_TRUE(shows("Scorekeeping \u00b7 Until removed"));
    EXPECT_FALSE(visible("Request approval"));
    ASSERT_TRUE(visible("Disconnect this computer\u2026"));
    view_test::screenshot(window, "scoring-approval-approved");

    click(view_test::button(*view, "Disconnect this computer\u2026"));
    ASSERT_NE(view->confirmation(), nullptr);
    EXPECT_EQ(view->confirmation()->property_text().get_value().raw(),
              "Forget this computer\u2019s scorekeeping approval?");
    EXPECT_EQ(view->confirmation()->property_secondary_text().get_value().raw(),
              QuelvoScoringApprovalView::forgetMessage);
    // Cancelling must leave both the shown state and the stored approval as they were.
    view->answerConfirmation(Gtk::ResponseType::CANCEL);
    EXPECT_EQ(model->state().kind, Kind::approved);
    EXPECT_TRUE(model->hasSavedApproval());

    click(view_test::button(*view, "Disconnect this computer\u2026"));
    view->answerConfirmation(Gtk::ResponseType::ACCEPT);
    ASSERT_TRUE(reaches(Kind::idle));
    EXPECT_FALSE(model->hasSavedApproval());
    // Asks the vault itself, so the approval is gone from the store and not just from the model.
    EXPECT_EQ(vault.load(client.server(), scope), std::nullopt);
    EXPECT_TRUE(visible("Request approval"));
    EXPECT_FALSE(visible("Disconnect this computer\u2026"));
}

TEST_F(QuelvoScoringApprovalViewTest, ASavedApprovalIsCheckedAtOnceAndRetriedOnRequest) {
    present();
    requestAs("Scoring Mac");
    ASSERT_TRUE(reaches(Kind::approved));
    close();

    // The next start finds the approval and checks it; the service is out while it is held.
    Gate gate;
    // The reply is held at the gate, which gives the test time to look at the view during the
    // check; it then turns into a 503.
    standIn.on("POST", "/v2/devices/status", [opened = gate.opened](const peers::StandInRequest&) {
        opened.wait();
        return StandInReply::json("{}", 503);
    });
    present();
    // No button was clicked: the saved approval alone starts the check.
    ASSERT_TRUE(iterateUntil([&] { return model->busy(); }));
    EXPECT_TRUE(shows("Approval remembered"));
    EXPECT_FALSE(view_test::button(*view, "Retry connection").get_sensitive());
    gate.open();
    // A failed check keeps the approval, so the model ends in saved rather than failed or idle,
    // and retrying becomes possible.
    ASSERT_TRUE(reaches(Kind::saved));
    ASSERT_TRUE(view_test::button(*view, "Retry connection").get_sensitive());
    EXPECT_TRUE(
        shows("Could not verify access. Your saved approval is unchanged; retry when connected."));
    EXPECT_TRUE(visible("Disconnect this computer\u2026"));
    view_test::screenshot(window, "scoring-approval-saved");

    standIn.on("POST", "/v2/devices/status",
               StandInReply::json(writeJson(testing::deviceActiveReply(scope))));
    click(view_test::button(*view, "Retry connection"));
    ASSERT_TRUE(reaches(Kind::approved));
    // One request from the start and one from the retry.
    EXPECT_EQ(requestsTo("/v2/devices/status"), 2u);
    EXPECT_TRUE(shows("Approved for North High"));
}

TEST_F(QuelvoScoringApprovalViewTest, CancelReturnsToTheFormAndANamelessHostGetsTheFallback) {
    claimsAnswer({{"status", "pending"}});
    present(std::nullopt);
    ASSERT_TRUE(reaches(Kind::idle));
    EXPECT_EQ(nameField().get_text(), "Quelvo computer");
    requestAs("Quelvo computer");
    ASSERT_TRUE(iterateUntil([&] { return requestsTo("/v2/devices/claim") >= 1; }));
    ASSERT_EQ(model->state().kind, Kind::waiting);
    click(view_test::button(*view, "Cancel"));
    // Cancel takes effect within the click, so the state is read without iterating the loop.
    EXPECT_EQ(model->state().kind, Kind::idle);
    EXPECT_TRUE(visible("Request approval"));
    EXPECT_FALSE(visible("Cancel"));

    // A name the model refuses is its own message, shown under the form.
    requestAs("   ");
    ASSERT_TRUE(reaches(Kind::failed));
    EXPECT_TRUE(shows("Enter a short name for this computer."));
    EXPECT_TRUE(visible("Request approval"));
    EXPECT_EQ(requestsTo("/v2/devices/pair"), 1u);
}

}  // namespace
}  // namespace quelvo::window_test
