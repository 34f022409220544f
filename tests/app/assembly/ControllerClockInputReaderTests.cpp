/*
 * Runs the model's clock sources against a folder that stands in for the device directory, with a
 * pseudo-terminal sending the console's frames. Plugging in or out changes the folder, a cached
 * listing picks that up in time, and a path can be chosen once it is in the listing. Every test
 * therefore waits for the listing before it relies on a choice. Bytes sent on the line then
 * surface as the model's status, clock text and warning.
 */
#include "assembly/ControllerClockInputReader.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "app/model/ModelHarness.hpp"
#include "model/ContentControls.hpp"
#include "model/GameClockSources.hpp"
#include "peers/SerialDeviceFolder.hpp"

namespace quelvo::model_test {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// The model's clock sources over the application's reader, reading the adapters of a folder of
// their own; the console is a pseudo-terminal.
class ControllerClockInputReaderTest : public ::testing::Test {
  protected:
    ControllerClockInputReaderTest() {
        // Set before the first call of model(), which clocks() makes; the devices are shared, so
        // the tests watch the same listing the reader uses.
        harness.clockReader = ControllerClockInputReader::factory(devices);
    }

    GameClockSources& clocks() { return harness.model().clocks(); }
    const std::optional<std::string>& clockText() {
        return harness.model().content().controllerClockText().get();
    }
    // Lets the listing made on the workers reach the main executor, turn after turn.
    bool listed(const std::vector<std::string>& expected) {
        // Up to 40 waits of at most 500 ms each, 20 s of waiting in all. After each miss the
        // executor is advanced by one period so that a new listing falls due. The whole list must
        // match, order included.
        for (int turn = 0; turn < 40; ++turn) {
            if (harness.main.runUntil([&] { return devices->paths() == expected; }, 500ms)) {
                return true;
            }
            harness.main.advance(CachedSerialDevices::period);
        }
        return false;
    }
    bool statusShows(const std::string& status) {
        return harness.settleUntil(
            [&] { return clocks().controllerClockStatus().get() == status; });
    }

    // The order of declaration matters: devices is built from the folder and the harness, and is
    // destroyed before them.
    peers::SerialDeviceFolder folder;
    ModelHarness harness;
    std::shared_ptr<CachedSerialDevices> devices =
        std::make_shared<CachedSerialDevices>(harness.main, harness.workers, folder.listing());
};

TEST_F(ControllerClockInputReaderTest, TheListingFollowsAdaptersPluggedInAndOut) {
    ASSERT_TRUE(listed({}));
    folder.plugIn("ttyUSB0");
    // Ordinary files are enough here, since ttyACM2 is listed by its name; ttyS0 exists as well
    // but must not appear. The expected order is by name, although ttyUSB0 was there first.
    std::ofstream(folder.path("ttyACM2")) << "";
    std::ofstream(folder.path("ttyS0")) << "";
    EXPECT_TRUE(listed({folder.path("ttyACM2"), folder.path("ttyUSB0")}));

    folder.unplug("ttyUSB0");
    EXPECT_TRUE(listed({folder.path("ttyACM2")}));
}

TEST_F(ControllerClockInputReaderTest, TheConsolesBytesBecomeTheModelsClockUntilItIsUnplugged) {
    peers::PseudoTerminalPair& line = folder.plugIn();
    ASSERT_TRUE(listed({folder.path()}));
    clocks().setControllerClockPath(folder.path());
    ASSERT_EQ(clocks().controllerClockPath().get(), folder.path());
    // Choosing the adapter opens the line, but no frame has arrived yet.
    ASSERT_TRUE(statusShows("Waiting for clock"));

    // 7 * 60 + 59 is 479 seconds, shown as 7:59.
    line.send(peers::consoleFrame(7 * 60 + 59));
    ASSERT_TRUE(statusShows("Connected · 7:59"));
    EXPECT_EQ(clockText(), "7:59");
    EXPECT_EQ(clocks().controllerClockWarning().get(), std::nullopt);
    EXPECT_TRUE(clocks().clockReceivedUptime().has_value());

    folder.unplug();
    ASSERT_TRUE(statusShows("USB disconnected"));
    // The last time is withdrawn rather than left standing at 7:59, and a warning takes its place.
    EXPECT_EQ(clockText(), std::nullopt);
    EXPECT_EQ(clocks().controllerClockWarning().get(),
              std::optional<std::string>(ControllerClockUpdate::unavailableWarning));
}

TEST_F(ControllerClockInputReaderTest, OnlyAListedAdapterIsEverChosen) {
    folder.plugIn();
    // The link is listed under its own name, whatever it points to; its target is tried as a path
    // of its own below.
    fs::create_symlink("/etc/hostname", folder.path("ttyACM9"));
    ASSERT_TRUE(listed({folder.path("ttyACM9"), folder.path()}));
    folder.unplug();
    fs::remove(folder.path("ttyACM9"));
    // Until the listing has seen them go, the cached one still offers them; afterwards neither
    // a vanished adapter nor a file outside the folder's adapters is taken.
    ASSERT_TRUE(listed({}));
    // In turn: the unplugged adapter, the removed link, the link's former target, and the
    // adapter's path spelled through "..". Each must leave the choice empty and the clock off.
    for (const std::string& path :
         {folder.path(), folder.path("ttyACM9"), std::string("/etc/hostname"),
          folder.folder().string() + "/../" + folder.folder().filename().string() + "/ttyUSB0"}) {
        SCOPED_TRACE(path);
        clocks().setControllerClockPath(path);
        EXPECT_EQ(clocks().controllerClockPath().get(), "");
        EXPECT_EQ(clocks().controllerClockStatus().get(), GameClockSources::off);
    }
}

TEST_F(ControllerClockInputReaderTest, AnAdapterPluggedInAfterTheFirstChoiceCanBeChosen) {
    ASSERT_TRUE(listed({}));
    clocks().setControllerClockPath(folder.path("ttyACM0"));
    // The refused choice is not remembered, which is why the same path is set again once it is
    // listed.
    EXPECT_EQ(clocks().controllerClockPath().get(), "");
    peers::PseudoTerminalPair& line = folder.plugIn("ttyACM0");
    ASSERT_TRUE(listed({folder.path("ttyACM0")}));
    clocks().setControllerClockPath(folder.path("ttyACM0"));
    // Below one minute the minutes still show as 0, so 42 seconds reads 0:42.
    line.send(peers::consoleFrame(42));
    EXPECT_TRUE(statusShows("Connected · 0:42"));
}

}  // namespace
}  // namespace quelvo::model_test
