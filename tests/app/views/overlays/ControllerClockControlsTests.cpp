/*
 * Checks the clock block of the scoreboard editor: which rows a set of Values brings up, and which
 * actions the widgets call. The test stands in for the model, so an action only adds a line to
 * asked, and the widgets follow when the test passes changed Values to show(). Device files live
 * in a temporary folder, which lets a test plug in a controller by creating a file.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "../WindowDoubles.hpp"
#include "peers/TemporaryFolder.hpp"
#include "platform/GLibMainExecutor.hpp"
#include "views/overlays/ControllerClockControls.hpp"

namespace quelvo::window_test {
namespace {

using Values = ControllerClockControls::Values;

const std::string simulator = "quelvo-diagnostic-clock";

// The actions write into one list, so a test can check their order as well as their number.
class ControllerClockControlsTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { startGtk(); }
    void SetUp() override {
        // The temporary stream creates an empty file and closes it at once. It must exist before
        // the controls are built, because SetUp waits for a first device.
        std::ofstream(devices.path() / "ttyUSB0");
        ControllerClockControls::Actions actions;
        actions.choosePath = [this](const std::string& path) { asked.push_back("path " + path); };
        actions.setSimulatedStartSeconds = [this](int s) {
            asked.push_back("start " + std::to_string(s));
        };
        actions.setSimulatedLooping = [this](bool on) { asked.push_back(on ? "loop" : "no loop"); };
        actions.setSimulatedRunning = [this](bool on) { asked.push_back(on ? "run" : "pause"); };
        actions.setSimulatedInterrupted = [this](bool on) {
            asked.push_back(on ? "interrupt" : "restore");
        };
        actions.configureSimulatedClock = [this](bool reset) {
            asked.push_back(reset ? "configure reset" : "configure");
        };
        actions.markFreeze = [this] { asked.push_back("mark"); };
        controls = std::make_unique<ControllerClockControls>(
            main, actions, SerialDeviceListing{devices.path().string(), {"ttyUSB", "ttyACM"}});
        controls->set_size_request(360, -1);
        window.set_child(*controls);
        window.present();
        ASSERT_TRUE(view_test::iterateUntil([&] { return controls->get_mapped(); }));
        // The device list is not ready when the constructor returns. Tests that call
        // devices().front() rely on this wait.
        ASSERT_TRUE(view_test::iterateUntil([&] { return !controls->devices().empty(); }));
    }
    void TearDown() override {
        window.unset_child();
        controls.reset();
        window.destroy();
    }

    bool shows(const std::string& text) { return view_test::shows(*controls, text); }
    // find() can return a widget that is hidden, so being found is not enough: is_drawable() also
    // requires it to be visible and mapped. A name that is not found counts as not visible.
    bool visible(const std::string& name) {
        Gtk::Widget* widget = view_test::find(*controls, name);
        return widget && widget->is_drawable();
    }

    peers::TemporaryFolder devices;
    GLibMainExecutor main;
    Gtk::Window window;
    std::unique_ptr<ControllerClockControls> controls;
    std::vector<std::string> asked;
};

TEST_F(ControllerClockControlsTest, WithTheSourceOffOnlyTheClockRowShows) {
    controls->show(Values{});
    // Mapping follows in the event loop, so pending events must run before visible() is asked.
    view_test::drainEvents();
    EXPECT_TRUE(shows("Clock"));
    EXPECT_TRUE(visible("Refresh USB controllers"));
    EXPECT_FALSE(shows(ControllerClockControls::controllerNote));
    EXPECT_FALSE(visible("Score diagnostics"));
    EXPECT_FALSE(visible("Run"));

    Values diagnostics;
    diagnostics.diagnosticsEnabled = true;
    controls->show(diagnostics);
    view_test::drainEvents();
    EXPECT_TRUE(visible("Score diagnostics"));
    EXPECT_TRUE(visible("Mark freeze"));
    EXPECT_FALSE(visible("Run"));
    // A count of zero is not shown, even with diagnostics on.
    EXPECT_FALSE(shows("Freeze markers: 0"));
}

TEST_F(ControllerClockControlsTest, AChosenDeviceShowsItsStatusAndTheControllerNote) {
    Values device;
    device.path = controls->devices().front();
    device.status = "Waiting for clock";
    device.diagnosticsEnabled = true;
    controls->show(device);
    view_test::drainEvents();
    EXPECT_TRUE(shows("Waiting for clock"));
    EXPECT_TRUE(shows(ControllerClockControls::controllerNote));
    EXPECT_FALSE(visible("Run"));
    // Diagnostics also admit the simulator to the menu, so the device comes third, at index 2,
    // after Off and the simulator.
    EXPECT_EQ(controls->picker().menu().get_selected(), 2u);
}

TEST_F(ControllerClockControlsTest, TheSimulatedConsoleIsDrivenThroughTheModel) {
    Values values;
    values.path = simulator;
    values.status = "Connected · 8:00";
    values.diagnosticsEnabled = true;
    controls->show(values);
    view_test::drainEvents();
    EXPECT_TRUE(shows(ControllerClockControls::simulatorNote));
    EXPECT_TRUE(shows("Connected · 8:00"));

    view_test::click(view_test::button(*controls, "Run"));
    // The action does not change the flag by itself here. Pause can be found only after the
    // running state is shown back.
    values.simulatedRunning = true;
    controls->show(values);
    view_test::click(view_test::button(*controls, "Pause"));
    view_test::click(view_test::button(*controls, "Reset"));
    view_test::click(view_test::button(*controls, "Interrupt feed"));
    values.simulatedInterrupted = true;
    controls->show(values);
    EXPECT_TRUE(visible("Restore feed"));
    // Run, Pause and Interrupt feed first set their flag and then configure the clock, in that
    // order, while Reset makes a single configure call with reset true. That gives seven entries
    // for four clicks.
    EXPECT_EQ(asked, (std::vector<std::string>{"run", "configure", "pause", "configure",
                                               "configure reset", "interrupt", "configure"}));

    // Typing a start value restarts nothing; the model's clamped value is shown back.
    asked.clear();
    // The field follows its label, which carries the same name.
    Gtk::Widget* label = view_test::find(*controls, "Reset to (s)");
    ASSERT_NE(label, nullptr);
    auto* field = dynamic_cast<Gtk::Entry*>(label->get_next_sibling());
    ASSERT_NE(field, nullptr);
    field->set_text("10000");
    // The typed number is passed on unclamped and without a configure call.
    EXPECT_EQ(asked, std::vector<std::string>{"start 10000"});
    values.simulatedStartSeconds = 5999;
    controls->show(values);
    EXPECT_EQ(field->get_text(), "5999");

    // The loop flag's later changes reconfigure; the model's own value does not.
    asked.clear();
    // Showing false must not count as a user's change. It also makes set_active(true) below a real
    // change, whatever the flag was before.
    values.simulatedLooping = false;
    controls->show(values);
    EXPECT_EQ(asked, std::vector<std::string>{});
    auto* loop = dynamic_cast<Gtk::CheckButton*>(view_test::find(*controls, "Loop"));
    ASSERT_NE(loop, nullptr);
    loop->set_active(true);
    EXPECT_EQ(asked, (std::vector<std::string>{"loop", "configure"}));

    values.freezeMarks = 1;
    controls->show(values);
    view_test::drainEvents();
    EXPECT_TRUE(shows("Freeze markers: 1"));
    view_test::screenshot(*controls, "controller-clock-controls-simulator");
}

TEST_F(ControllerClockControlsTest, RefreshListsTheDevicesAgainAndAChoiceGoesToTheModel) {
    Values values;
    controls->show(values);
    EXPECT_EQ(controls->devices(), std::vector<std::string>{(devices.path() / "ttyUSB0").string()});
    std::ofstream(devices.path() / "ttyACM0");
    view_test::click(view_test::button(*controls, "Refresh USB controllers"));
    ASSERT_TRUE(view_test::iterateUntil([&] { return controls->devices().size() == 2; }));
    // Off, ttyACM0 and ttyUSB0: without diagnostics the simulator is not listed, so index 1 below
    // is the new ttyACM0, which sorts first.
    EXPECT_EQ(controls->picker().shownItems().size(), 3u);

    controls->picker().menu().set_selected(1);
    EXPECT_EQ(asked, std::vector<std::string>{"path " + (devices.path() / "ttyACM0").string()});

    values.diagnosticsEnabled = true;
    controls->show(values);
    view_test::click(view_test::button(*controls, "Mark freeze"));
    // The earlier path entry is still in the list, so only the last one is compared.
    EXPECT_EQ(asked.back(), "mark");
    view_test::click(view_test::button(*controls, "Score diagnostics"));
    EXPECT_TRUE(
        view_test::iterateUntil([&] { return controls->diagnosticsPopover().is_visible(); }));
}

}  // namespace
}  // namespace quelvo::window_test
