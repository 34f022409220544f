/*
 * Checks what the controller clock input delivers, both for its simulator and for a serial console
 * played by a pseudo-terminal. A test gives the input a Deliveries callback, selects a path under
 * a session and waits for a status in the growing list of updates, starting from the index of an
 * earlier update where an old one could match. The input calls into Deliveries, so Deliveries is
 * declared first and outlives it. The port tests also examine the settings, locks and descriptors
 * on the line itself.
 */
#include "clock/ControllerClockInput.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "games/ClockSimulator.hpp"
#include "peers/ChildProcess.hpp"
#include "peers/PseudoTerminalPair.hpp"
#include "peers/SerialDeviceFolder.hpp"

namespace quelvo {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

const std::string warning = ControllerClockUpdate::unavailableWarning;

// The updates the input delivered, in order, seen from the test's thread.
class Deliveries {
  public:
    // The callback keeps a pointer to this object, so the input holding it must be destroyed
    // first. It stores a copy of the update under the lock and wakes a waiting test.
    ControllerClockInput::Deliver callback() {
        return [this](const ControllerClockUpdate& update) {
            const std::lock_guard hold(lock_);
            updates_.push_back(update);
            changed_.notify_all();
        };
    }

    // Waits (bounded) for an update that `matches`, delivered after the first `from`; its index.
    std::optional<std::size_t> waitFor(
        const std::function<bool(const ControllerClockUpdate&)>& matches, std::size_t from = 0) {
        std::unique_lock hold(lock_);
        std::optional<std::size_t> found;
        // Each wake scans again from `from`. The list only grows, so the index found stays valid
        // afterwards. `matches` runs with lock_ held and must not call back into this object.
        // After 20 seconds without a match the result is empty.
        changed_.wait_for(hold, 20s, [&] {
            for (std::size_t i = from; i < updates_.size(); ++i) {
                if (matches(updates_[i])) {
                    found = i;
                    return true;
                }
            }
            return false;
        });
        return found;
    }
    std::optional<std::size_t> waitForStatus(const std::string& status, std::size_t from = 0) {
        return waitFor([&](const ControllerClockUpdate& u) { return u.status == status; }, from);
    }

    std::vector<ControllerClockUpdate> all() const {
        const std::lock_guard hold(lock_);
        return updates_;
    }
    // Works on the copy that all() returns; holding lock_ here as well would deadlock, because
    // all() takes it.
    std::vector<std::string> statuses() const {
        std::vector<std::string> texts;
        for (const auto& update : all()) texts.push_back(update.status);
        return texts;
    }

  private:
    mutable std::mutex lock_;
    std::condition_variable changed_;
    std::vector<ControllerClockUpdate> updates_;
};

// The console's frame for a clock shown as "m:ss".
std::string frameOf(const std::string& clock) {
    // "7:59" splits at the colon into 7 and 59, which makes 479 seconds.
    const int minutes = std::stoi(clock.substr(0, clock.find(':')));
    const int seconds = std::stoi(clock.substr(clock.find(':') + 1));
    return peers::consoleFrame(minutes * 60 + seconds);
}

// The terminal's settings as every opener of the device sees them.
termios settingsOf(const std::string& devicePath) {
    // O_NOCTTY keeps the terminal from becoming this process's controlling one, and O_NONBLOCK
    // keeps open from waiting for a carrier.
    const int fd = open(devicePath.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
    termios settings{};
    EXPECT_EQ(tcgetattr(fd, &settings), 0);
    close(fd);
    return settings;
}

// The open flags of this process's read-only descriptor of `devicePath` (the pair's own is
// read-write), or none when there is none.
std::optional<long> readOnlyFlagsOf(const std::string& devicePath) {
    for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        // A descriptor may close while the folder is being walked; its link then reads as an empty
        // path and is passed over.
        if (fs::read_symlink(entry.path(), error) != devicePath) continue;
        std::ifstream info("/proc/self/fdinfo/" + entry.path().filename().string());
        std::string key;
        std::string value;
        while (info >> key >> value) {
            if (key != "flags:") continue;
            // The kernel prints the flags in octal, hence base 8: in 02104000 the access bits are
            // zero, which is O_RDONLY.
            const long flags = std::stol(value, nullptr, 8);
            if ((flags & O_ACCMODE) == O_RDONLY) return flags;
            // Another access mode means a different descriptor of the same device, so the search
            // goes on with the next entry.
            break;
        }
    }
    return std::nullopt;
}

// The input reading ttyUSB0 of a folder of its own.
class ControllerClockPortTest : public ::testing::Test {
  protected:
    // Works with or without a device plugged in. The false withholds the simulator, and a second
    // call would replace the earlier input with a new one.
    void select() {
        input =
            std::make_unique<ControllerClockInput>(false, deliveries.callback(), devices.listing());
        input->select(devices.path(), Uuid::random());
    }
    // The console plugged in and its port opened.
    peers::PseudoTerminalPair& openConsole() {
        peers::PseudoTerminalPair& line = devices.plugIn();
        select();
        // EXPECT rather than ASSERT, because ASSERT returns without a value and this function has
        // to return a reference.
        EXPECT_TRUE(deliveries.waitForStatus("Waiting for clock"));
        return line;
    }

    peers::SerialDeviceFolder devices;
    Deliveries deliveries;
    // Declared last, so that it is destroyed before the deliveries it calls and the folder it
    // reads.
    std::unique_ptr<ControllerClockInput> input;
};

TEST(ControllerClockInput, ANewSimulatorShowsEightMinutesOnItsFirstTick) {
    Deliveries deliveries;
    ControllerClockInput input(true, deliveries.callback());
    const Uuid session = Uuid::random();
    input.select(ControllerClockInput::simulatorPath, session);
    // Any update ends the wait and front() is then checked, so a different status delivered ahead
    // of 8:00 would fail the test.
    ASSERT_TRUE(deliveries.waitFor([](const auto&) { return true; }));
    const ControllerClockUpdate first = deliveries.all().front();
    EXPECT_EQ(first.session, session);
    EXPECT_EQ(first.status, "Connected · 8:00");
    EXPECT_EQ(first.text, "8:00");
    EXPECT_EQ(first.warning, std::nullopt);
    EXPECT_TRUE(first.receivedUptime.has_value());
}

TEST(ControllerClockInput, ASimulatorResetIsClampedAndShownAtOnce) {
    struct Case {
        int seconds;
        const char* status;
    } const cases[] = {
        {-5, "Connected · 0:00"}, {10000, "Connected · 99:59"}, {754, "Connected · 12:34"}};
    Deliveries deliveries;
    ControllerClockInput input(true, deliveries.callback());
    input.select(ControllerClockInput::simulatorPath, Uuid::random());
    // The limits are 0 and 5999 seconds, shown as 0:00 and 99:59; 754 lies between them and is 12
    // minutes 34. The three statuses differ, so an earlier result cannot satisfy a later wait.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        input.configureSimulator(false, false, true, c.seconds);
        EXPECT_TRUE(deliveries.waitForStatus(c.status));
    }
}

TEST(ControllerClockInput, AnInterruptedSimulatorGoesStaleAndKeepsTheLastReceivedTime) {
    Deliveries deliveries;
    ControllerClockInput input(true, deliveries.callback());
    input.select(ControllerClockInput::simulatorPath, Uuid::random());
    ASSERT_TRUE(deliveries.waitForStatus("Connected · 8:00"));
    // No seconds are given, so the simulator keeps its time and can show 8:00 again after the
    // interruption.
    input.configureSimulator(false, true, true, std::nullopt);
    const auto stale = deliveries.waitForStatus("Simulated feed interrupted");
    ASSERT_TRUE(stale);
    // A connected update was awaited before the interruption, so the stale one is not the first
    // and *stale - 1 below is a valid index.
    const auto updates = deliveries.all();
    EXPECT_EQ(updates[*stale].text, std::nullopt);
    EXPECT_EQ(updates[*stale].warning, warning);
    // The last frame's time, from the update before, stays.
    EXPECT_EQ(updates[*stale].receivedUptime, updates[*stale - 1].receivedUptime);
    EXPECT_TRUE(updates[*stale].receivedUptime.has_value());

    input.configureSimulator(true, false, true, std::nullopt);
    // Searching from the stale update keeps the 8:00 delivered before it from matching.
    EXPECT_TRUE(deliveries.waitForStatus("Connected · 8:00", *stale));
}

TEST(ControllerClockInput, OffDeliversOneUpdateAndTheSimulatorNeedsPermission) {
    Deliveries deliveries;
    ControllerClockInput input(false, deliveries.callback());
    const Uuid off = Uuid::random();
    input.select("", off);
    input.select(ControllerClockInput::simulatorPath, Uuid::random());
    const auto absent = deliveries.waitForStatus("USB disconnected");
    ASSERT_TRUE(absent);
    const auto updates = deliveries.all();
    // Index 1 means that exactly one update, the Off, came before this one: the second selection
    // neither swallowed nor repeated it.
    ASSERT_EQ(*absent, 1u);
    EXPECT_EQ(updates[0],
              (ControllerClockUpdate{off, std::nullopt, "Off", std::nullopt, std::nullopt}));
    // Without permission, the false given to the constructor, the simulator's path ends like a
    // missing device, warning included.
    EXPECT_EQ(updates[1].warning, warning);
    EXPECT_EQ(updates[1].text, std::nullopt);
}

TEST_F(ControllerClockPortTest, BytesFromTheConsoleBecomeTheClockOnALineSetTo19200Raw8N1) {
    peers::PseudoTerminalPair& line = devices.plugIn();
    // Read before the input touches the line, to be compared with what it leaves behind after Off.
    const termios before = settingsOf(line.devicePath());
    select();
    ASSERT_TRUE(deliveries.waitForStatus("Waiting for clock"));

    const termios settings = settingsOf(line.devicePath());
    EXPECT_EQ(cfgetispeed(&settings), static_cast<speed_t>(B19200));
    EXPECT_EQ(cfgetospeed(&settings), static_cast<speed_t>(B19200));
    EXPECT_EQ(settings.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    // Neither parity, a second stop bit, hardware flow control nor a hang-up on the last close.
    EXPECT_EQ(settings.c_cflag & (PARENB | CSTOPB | CRTSCTS | HUPCL), 0u);
    EXPECT_EQ(settings.c_cflag & (CREAD | CLOCAL), static_cast<tcflag_t>(CREAD | CLOCAL));
    // With ICANON off, bytes arrive without waiting for a line end, and VMIN below takes effect.
    EXPECT_EQ(settings.c_lflag & (ICANON | ECHO | ISIG), 0u);
    EXPECT_EQ(settings.c_cc[VMIN], 1);
    const auto flags = readOnlyFlagsOf(line.devicePath());
    ASSERT_TRUE(flags);
    EXPECT_NE(*flags & O_CLOEXEC, 0);
    EXPECT_NE(*flags & O_NONBLOCK, 0);

    // A frame split across writes, after line noise and a frame with a broken checksum.
    std::string broken = frameOf("1:11");
    // Flips the lowest bit of the next-to-last byte and leaves the frame's length as it was.
    broken[broken.size() - 2] ^= 1;
    const std::string frame = frameOf("7:59");
    // The good frame starts right behind the broken one and stops after 11 bytes, so the input
    // must find its beginning again and keep that part until the next write.
    line.send("\x17 noise \x02" + broken + frame.substr(0, 11));
    line.send(frame.substr(11));
    const auto connected = deliveries.waitForStatus("Connected · 7:59");
    ASSERT_TRUE(connected);
    EXPECT_EQ(deliveries.all()[*connected].warning, std::nullopt);

    // Off puts the line's own settings back and closes it; the update says "Off" once.
    input->select("", Uuid::random());
    ASSERT_TRUE(deliveries.waitForStatus("Off"));
    const termios after = settingsOf(line.devicePath());
    EXPECT_EQ(cfgetispeed(&after), cfgetispeed(&before));
    EXPECT_EQ(after.c_cflag, before.c_cflag);
    // No read-only descriptor of the device is left in this process, so the port has been closed
    // and not just silenced.
    EXPECT_EQ(readOnlyFlagsOf(line.devicePath()), std::nullopt);
}

TEST_F(ControllerClockPortTest, AnAbsentDeviceIsRetriedAndReportedOnceUntilItIsPluggedIn) {
    select();
    ASSERT_TRUE(deliveries.waitForStatus("USB disconnected"));
    // Every tick from here on repeats that status until the next attempt after the plug-in.
    devices.plugIn();
    ASSERT_TRUE(deliveries.waitForStatus("Waiting for clock"));
    // Exactly two updates: attempts that fail in the same way do not deliver the same status
    // again.
    EXPECT_EQ(deliveries.statuses(),
              (std::vector<std::string>{"USB disconnected", "Waiting for clock"}));
}

TEST_F(ControllerClockPortTest, UnpluggingDisconnectsAndTheReturningAdapterReconnects) {
    openConsole().send(frameOf("4:20"));
    ASSERT_TRUE(deliveries.waitForStatus("Connected · 4:20"));

    devices.unplug();
    const auto gone = deliveries.waitForStatus("USB disconnected");
    ASSERT_TRUE(gone);
    EXPECT_EQ(deliveries.all()[*gone].text, std::nullopt);
    EXPECT_EQ(deliveries.all()[*gone].warning, warning);

    peers::PseudoTerminalPair& again = devices.plugIn();
    // The first opening also reported "Waiting for clock", so the search starts at the
    // disconnection.
    const auto reopened = deliveries.waitForStatus("Waiting for clock", *gone);
    ASSERT_TRUE(reopened);
    again.send(frameOf("4:19"));
    EXPECT_TRUE(deliveries.waitForStatus("Connected · 4:19", *reopened));
}

TEST_F(ControllerClockPortTest, ClockUpdatesComeAtMostFourTimesASecond) {
    peers::PseudoTerminalPair& line = openConsole();
    // Updates from opening the port are left out of the count.
    const std::size_t before = deliveries.all().size();
    const auto start = std::chrono::steady_clock::now();
    // Twenty frames a second for two seconds, each a new reception.
    ClockSimulator console;
    console.setRunning(true, 0);
    for (int i = 0; i < 40; ++i) {
        const auto packet = console.packet(i * 0.05);
        line.send({packet->begin(), packet->end()});
        // Waiting for a fixed point after the start, not for 50 ms from now, keeps a slow send
        // from stretching the pace.
        std::this_thread::sleep_until(start + i * 50ms);
    }
    const auto connected = deliveries.waitFor(
        [](const ControllerClockUpdate& u) { return u.text.has_value(); }, before);
    ASSERT_TRUE(connected);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const auto updates = deliveries.all();
    const std::size_t clockUpdates = updates.size() - before;
    // One per 250 ms tick at most, plus the tick that may fall at either end.
    EXPECT_LE(clockUpdates, static_cast<std::size_t>(seconds / 0.25) + 2);
    // An update equal to the one before it must not be delivered. Starting at before + 1 keeps
    // both neighbours within the measured stretch.
    for (std::size_t i = before + 1; i < updates.size(); ++i) EXPECT_NE(updates[i], updates[i - 1]);
}

TEST_F(ControllerClockPortTest, APortLockedByAnotherAppIsInUseUntilItLetsGo) {
    devices.plugIn();
    const int holder = open(devices.path().c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(holder, 0);
    // A flock belongs to the open file description, not to the process, so it also holds off the
    // input that opens the port from this same process.
    ASSERT_EQ(flock(holder, LOCK_EX | LOCK_NB), 0);
    const termios held = settingsOf(devices.line().devicePath());
    select();
    const auto inUse = deliveries.waitForStatus("USB in use by another app");
    ASSERT_TRUE(inUse);
    EXPECT_EQ(deliveries.all()[*inUse].warning, warning);
    // The holder's line is left as it was.
    const termios afterAttempt = settingsOf(devices.line().devicePath());
    EXPECT_EQ(cfgetispeed(&afterAttempt), cfgetispeed(&held));

    // Closing the one descriptor that holds the lock releases it. The input finds this out on a
    // later attempt of its own, without a new select.
    close(holder);
    EXPECT_TRUE(deliveries.waitForStatus("Waiting for clock", *inUse));
}

// Another user's program reaches its libraries through the root folder. A root left closed to
// other users (a build root unpacked with mode 700) runs nothing as them.
bool othersCanEnterTheRootFolder() {
    // The word struct is needed because the function stat hides the type of the same name.
    struct stat root {};
    // A failed stat counts as closed. On a folder, the execute bit for others is the right to pass
    // through it: mode 755 has it.
    return ::stat("/", &root) == 0 && (root.st_mode & S_IXOTH) != 0;
}

TEST_F(ControllerClockPortTest, ASecondUnprivilegedOpenerFindsThePortInUse) {
    if (!othersCanEnterTheRootFolder()) {
        GTEST_SKIP() << "the root folder is closed to other users: nothing runs as nobody here";
    }
    peers::PseudoTerminalPair& line = openConsole();
    // Readable by the other user, so only exclusivity can keep it out.
    ASSERT_EQ(chmod(line.devicePath().c_str(), 0666), 0);

    // Run as nobody because the terminal's exclusive mode does not stop a process with
    // CAP_SYS_ADMIN. The probe is given the folder and the path and prints a status, compared
    // below.
    const auto second = peers::ChildProcess::run(
        {"setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups", QUELVO_SERIAL_OPEN_PROBE,
         devices.folder().string(), devices.path()},
        30s);
    ASSERT_TRUE(second.exit.succeeded()) << second.standardError;
    EXPECT_EQ(second.standardOutput, "USB in use by another app\n");
    // A program that takes no lock is kept out by the terminal's exclusive mode.
    const std::vector<std::string> plainOpen = {
        "setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups", "stty",
        "-F",      line.devicePath()};
    const auto refused = peers::ChildProcess::run(plainOpen, 30s);
    EXPECT_FALSE(refused.exit.succeeded());
    EXPECT_NE(refused.standardError.find("busy"), std::string::npos) << refused.standardError;

    // Once the input lets go, the same user opens it.
    input->select("", Uuid::random());
    ASSERT_TRUE(deliveries.waitForStatus("Off"));
    const auto after = peers::ChildProcess::run(
        {"setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups", QUELVO_SERIAL_OPEN_PROBE,
         devices.folder().string(), devices.path()},
        30s);
    EXPECT_EQ(after.standardOutput, "Waiting for clock\n");
    // The command that was refused as busy now succeeds, so the exclusive mode ended together with
    // the selection.
    EXPECT_TRUE(peers::ChildProcess::run(plainOpen, 30s).exit.succeeded());
}

TEST(ControllerClockInput, PathsOutsideTheListingAndBrokenDevicesGetTheirOwnStatus) {
    peers::SerialDeviceFolder devices;
    // A plain file under a serial name: it can be opened, but asking it for terminal settings
    // fails.
    std::ofstream(devices.path("ttyUSB7")) << "not a terminal";
    // A link to nothing under a serial name, so the listing accepts it and the open fails.
    fs::create_symlink(devices.folder() / "vanished", devices.path("ttyACM3"));
    // Lies in the folder and leads outside it, but its name is not that of a serial device.
    fs::create_symlink("/etc/hostname", devices.folder() / "hostname");
    struct Case {
        std::string path;
        const char* status;
    } const cases[] = {
        {"/etc/hostname", "USB disconnected"},
        {(devices.folder() / "hostname").string(), "USB disconnected"},
        {devices.folder().string() + "/../" + devices.folder().filename().string() + "/ttyUSB7",
         "USB disconnected"},
        {devices.path("ttyUSB7"), "Cannot read USB settings"},
        {devices.path("ttyACM3"), "Cannot open USB"},
    };
    // A fresh input and list for each case make front() that case's first update. The third path
    // leads to the same file as the fourth, yet spelled through ".." it is treated as absent.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        Deliveries deliveries;
        ControllerClockInput input(false, deliveries.callback(), devices.listing());
        input.select(c.path, Uuid::random());
        ASSERT_TRUE(deliveries.waitFor([](const auto&) { return true; }));
        EXPECT_EQ(deliveries.all().front().status, c.status);
        EXPECT_EQ(deliveries.all().front().warning, warning);
    }
}

TEST_F(ControllerClockPortTest, NoiseLeavesTheClockAbsentAndTenMegabytesAtOnceAreReadThrough) {
    peers::PseudoTerminalPair& line = openConsole();

    std::string noise(10 << 20, '\0');
    // A fixed arithmetic pattern instead of random bytes, so the 10485760 bytes are the same in
    // each run.
    for (std::size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<char>((i * 7919) >> 3);
    line.send(noise);
    // The frame after the burst is read once the burst has been.
    line.send(frameOf("0:42"));
    const auto connected = deliveries.waitForStatus("Connected · 0:42");
    ASSERT_TRUE(connected);
    // Had a piece of the noise been taken for a frame, an update before the real clock would carry
    // a text.
    for (std::size_t i = 0; i < *connected; ++i) {
        EXPECT_EQ(deliveries.all()[i].text, std::nullopt) << deliveries.all()[i].status;
    }
}

TEST_F(ControllerClockPortTest, EveryNewSelectionDeliversEvenWithTheSameTexts) {
    select();
    ASSERT_TRUE(deliveries.waitFor([](const auto&) { return true; }));
    const Uuid session = deliveries.all().front().session;
    // Path and session are both repeated, so the two updates are equal in full and just the new
    // selection accounts for the second. A retry within one selection would have delivered
    // nothing.
    input->select(devices.path(), session);
    // Starting at 1 skips the update already seen and waits for a second one.
    ASSERT_TRUE(deliveries.waitFor([](const auto&) { return true; }, 1));
    const auto updates = deliveries.all();
    EXPECT_EQ(updates[0], updates[1]);
    EXPECT_EQ(updates[0].status, "USB disconnected");
}

}  // namespace
}  // namespace quelvo
