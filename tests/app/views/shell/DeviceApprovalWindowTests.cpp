#include "views/shell/DeviceApprovalWindow.hpp"

#include <gtest/gtest.h>

#include "../../assembly/StandInRelayPairing.hpp"
#include "app/views/ViewProbe.hpp"
#include "base/JsonWriter.hpp"
#include "peers/SecretStoreTest.hpp"

namespace quelvo {
namespace {

using Kind = RelayPairingModel::State::Kind;

// The one Device Approval window over the application's relay pairing model, built from a
// build that names the stand-in as its pairing server.
class DeviceApprovalWindowTest : public peers::SecretStoreTest {
  protected:
    static void SetUpTestSuite() {
        peers::SecretStoreTest::SetUpTestSuite();
        view_test::startGtk();
    }

    DeviceApprovalWindowTest() : model(parts.model(parts.enabled())) {}
    ~DeviceApprovalWindowTest() override {
        if (window) window->destroy();
        window.reset();
    }

    DeviceApprovalWindow& open() {
        return DeviceApprovalWindow::open(window, main, *model, "Booth Laptop");
    }
    bool settle(const std::function<bool()>& done) {
        return view_test::iterateUntil([&] {
            main.runUntilIdle();
            return done();
        });
    }

    testing::StandInRelayPairing parts{serviceName("approval-window")};
    peers::HttpsStandIn& standIn = parts.standIn;
    ManualExecutor& main = parts.main;
    std::unique_ptr<RelayPairingModel> model;
    std::unique_ptr<DeviceApprovalWindow> window;
};

TEST_F(DeviceApprovalWindowTest, OneWindowRequestsACodeAndAbandonsItWhenClosed) {
    DeviceApprovalWindow& first = open();
    EXPECT_EQ(std::string(first.get_title()), "Device Approval");
    EXPECT_TRUE(first.get_visible());
    standIn.on("POST", "/v1/devices/pair",
               peers::StandInReply::json(writeJson(testing::devicePairReply())));
    standIn.on("POST", "/v1/devices/claim",
               peers::StandInReply::json(R"({"status":"pending","expiresAt":1})"));
    view_test::click(view_test::button(first, "Request Approval"));
    ASSERT_TRUE(settle([&] { return model->state().kind == Kind::waiting; }))
        << model->state().text;
    EXPECT_TRUE(view_test::shows(first, "0123456789AB"));
    ASSERT_TRUE(view_test::iterateUntil([&] { return first.get_width() > 0; }));
    view_test::screenshot(first, "DeviceApprovalWindow-waiting");

    // Opened again while it is on screen, it is the same window, the code still shown.
    EXPECT_EQ(&open(), &first);
    EXPECT_EQ(model->state().kind, Kind::waiting);
    // Closed, it only hides and the code is abandoned; opened again, the same window shows the
    // form.
    first.close();
    EXPECT_FALSE(first.get_visible());
    EXPECT_EQ(model->state().kind, Kind::idle);
    EXPECT_EQ(&open(), &first);
    EXPECT_TRUE(first.get_visible());
    EXPECT_FALSE(view_test::shows(first, "0123456789AB"));
    EXPECT_TRUE(view_test::button(first, "Request Approval").is_drawable());
}

}  // namespace
}  // namespace quelvo
