#include "views/sheets/YouTubeLaptopApprovalView.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "../../model/OrganizationDoubles.hpp"
#include "../WindowDoubles.hpp"
#include "peers/HttpsStandIn.hpp"
#include "peers/SecretStoreTest.hpp"
#include "platform/ManualExecutor.hpp"
#include "platform/Outcome.hpp"
#include "platform/Task.hpp"
#include "relay/KeychainRelayCredentialStorage.hpp"

namespace quelvo::window_test {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using peers::StandInReply;
using peers::StandInRequest;
using Kind = QuelvoOrganizationModel::State::Kind;

const Uuid school = *Uuid::parse("6b0c8f3e-2d4a-4f1b-9c7e-5a3d2e1f0b9c");
// The same instant as the 1772366400000 ms in SetUp, where 600'000 ms, ten minutes, are added for
// the expiry. Both have to change together, or the validity would be counted from another moment.
const WallTime now{std::chrono::seconds(1772366400)};
const std::string code = "0123456789AB";

const auto path = model_test::organizationRoute;

// The sheet over a real organization model that asks the organization stand-in for a school's
// approval to end its events.
class YouTubeLaptopApprovalViewTest : public peers::SecretStoreTest {
  protected:
    static void SetUpTestSuite() {
        peers::SecretStoreTest::SetUpTestSuite();
        startGtk();
    }
    void SetUp() override {
        standIn.on("POST", path("pair/begin"),
                   model_test::pendingApproval(1772366400000.0 + 600'000, code));
        // The administrator turns the request down.
        standIn.on("POST", path("pair/claim"), StandInReply::json("{}", 403));
        view = std::make_unique<YouTubeLaptopApprovalView>(
            model, [this] { ++closed; }, [this] { ++opened; });
        window.set_child(*view);
        window.present();
        // Tests look at what is shown and take screenshots, so the sheet has to be on screen
        // first. If this fails, GoogleTest skips the test body.
        ASSERT_TRUE(iterateUntil([&] { return view->get_mapped(); }));
    }
    void TearDown() override {
        // The fixture owns the sheet, so it is taken out before the window is destroyed and freed
        // while the model still exists.
        window.unset_child();
        window.destroy();
        view.reset();
    }
    // Runs a task to its end and then lets the sheet catch up. The outcome is ignored, so a task
    // that fails also counts as ended; tests read the result from the model.
    void run(Task<void> task) {
        bool ended = false;
        spawn(executor, std::move(task), [&](Outcome<void>) { ended = true; });
        ASSERT_TRUE(executor.runUntil([&] { return ended; }, 30s));
        view_test::drainEvents();
    }

    peers::HttpsStandIn standIn;
    ManualExecutor executor;
    ManualWallClock clock{now};
    HttpsTransport transport{HttpsTransport::Configuration{standIn.caCertificatePath()}};
    KeychainRelayCredentialStorage storage{serviceName("laptop")};
    std::shared_ptr<QuelvoOrganizationModel> model = QuelvoOrganizationModel::make(
        QuelvoOrganizationClient(
            *Url::parse(standIn.origin()), {QuelvoOrganizationBinding::Kind::schools, school},
            QuelvoOrganizationClient::defaultTransport(transport, executor), clock),
        storage, false, clock, {}, {standIn.origin(), {school}});
    int closed = 0;
    int opened = 0;
    Gtk::Window window;
    std::unique_ptr<YouTubeLaptopApprovalView> view;
};

TEST_F(YouTubeLaptopApprovalViewTest, TheRequestShowsItsCodeAndThenTheSchoolsAnswer) {
    EXPECT_TRUE(shows(*view, YouTubeLaptopApprovalView::noOutcomeText));
    EXPECT_FALSE(shows(*view, "Preparing approval\u2026"));

    // Spawned by hand because run() would go straight to the end, and the test has to stop halfway
    // to see the sheet while the request is under way.
    Task<void> asked = model->requestYouTubeEndingApproval("Gym Mac");
    bool ended = false;
    spawn(executor, std::move(asked), [&](Outcome<void>) { ended = true; });
    // Returns as soon as the state is requesting; the same task is carried on to its end further
    // down.
    ASSERT_TRUE(
        executor.runUntil([&] { return model->state().get().kind == Kind::requesting; }, 30s));
    view_test::drainEvents();
    EXPECT_TRUE(shows(*view, "Preparing approval\u2026"));
    EXPECT_FALSE(shows(*view, YouTubeLaptopApprovalView::noOutcomeText));
    screenshot(*view, "laptop-approval-requesting");
    ASSERT_TRUE(executor.runUntil([&] { return ended; }, 30s));
    view_test::drainEvents();

    ASSERT_EQ(model->state().get().kind, Kind::waiting);
    EXPECT_EQ(view->code().get_text().raw(), code);
    EXPECT_TRUE(view->code().get_selectable());
    EXPECT_TRUE(shows(*view, code));
    EXPECT_FALSE(shows(*view, "Preparing approval\u2026"));
    EXPECT_FALSE(view->outcome().get_visible());
    click(button(*view, "Open Keldmoor"));
    EXPECT_EQ(opened, 1);
    screenshot(*view, "laptop-approval-waiting");

    // The claim is answered with 403, which ends the wait in the idle state with a message. The
    // sheet then shows that message in place of the code.
    run(model->waitForApproval());
    EXPECT_EQ(model->state().get().kind, Kind::idle);
    // The message may be absent, so this check has to stop the test before the dereference below.
    ASSERT_TRUE(model->message().get());
    EXPECT_FALSE(shows(*view, code));
    EXPECT_TRUE(shows(*view, *model->message().get()));
    screenshot(*view, "laptop-approval-refused");
    click(button(*view, "Done"));
    EXPECT_EQ(closed, 1);
}

TEST_F(YouTubeLaptopApprovalViewTest, AFailedRequestShowsTheModelsMessage) {
    // Registered again for the same route, so this 500 is the answer and not the pending approval
    // from SetUp.
    standIn.on("POST", path("pair/begin"), StandInReply::json("{}", 500));
    run(model->requestYouTubeEndingApproval("Gym Mac"));
    EXPECT_EQ(model->state().get().kind, Kind::idle);
    EXPECT_EQ(view->outcome().get_text().raw(),
              "Could not request YouTube ending access. Existing school approval is unchanged.");
    EXPECT_TRUE(view->outcome().get_visible());
    // The button is still found in the sheet while hidden, so its visibility is checked and not
    // its absence.
    EXPECT_FALSE(find(*view, "Open Keldmoor")->is_visible());
    screenshot(*view, "laptop-approval-failed");
}

}  // namespace
}  // namespace quelvo::window_test
