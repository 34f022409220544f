/*
 * Follows the controller clock from the chosen path to the scoreboard. Choosing a path opens a
 * session; a reader double on its own serial queue takes the choice and reports under the session
 * it took last, and the model keeps a report only while that session is current. Two steps carry a
 * report across: draining the reader's queue puts it on the main executor, and running that
 * executor lets the model see it. Two tests change the path between those steps to leave an
 * outdated report in flight. The double also records what the model sent it.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <mutex>

#include "ModelHarness.hpp"
#include "model/BroadcastReset.hpp"
#include "model/ContentControls.hpp"
#include "model/ControllerClockReader.hpp"
#include "model/GameClockSources.hpp"
#include "peers/TemporaryFolder.hpp"
#include "platform/InfoDictionary.hpp"
#include "platform/SerialQueue.hpp"

namespace quelvo::model_test {
namespace {

using namespace std::chrono_literals;

const std::string unavailable =
    "Controller clock unavailable. The clock is hidden; Zorvanta scores are unchanged.";

// A clock reader on a real serial queue, as the reader has one: it takes each choice there and
// reports there, for the session it took last.
class QueuedClockReader final : public ControllerClockReader {
  public:
    struct Configuration {
        bool running;
        bool interrupted;
        bool looping;
        std::optional<int> resetSeconds;
        bool operator==(const Configuration&) const = default;
    };

    QueuedClockReader(Delivery deliver, std::vector<std::string> listing)
        : deliver_(std::move(deliver)), listing_(std::move(listing)) {}

    // Returns before the choice is taken; path and session are recorded when the queue reaches the
    // task. The path is moved into the task, since the parameter is gone by then.
    void select(std::string path, Uuid session) override {
        queue_.post([this, path = std::move(path), session] {
            std::lock_guard lock(mutex_);
            selections_.push_back(path);
            session_ = session;
        });
    }
    void configureSimulator(bool running, bool interrupted, bool looping,
                            std::optional<int> resetSeconds) override {
        queue_.post([=, this] {
            std::lock_guard lock(mutex_);
            configurations_.push_back({running, interrupted, looping, resetSeconds});
        });
    }
    std::vector<std::string> devicePaths() const override { return listing_; }

    // Reports on the queue for the session taken last.
    void report(std::optional<std::string> text, std::string status,
                std::optional<std::string> warning, std::optional<double> received) {
        queue_.post([=, this] {
            // Looked up when the task runs, not when report() is called, so a select queued before
            // the report decides the session it carries.
            Uuid session;
            {
                // The lock covers only this read; delivering under it would hold the mutex through
                // code outside this class.
                std::lock_guard lock(mutex_);
                session = session_;
            }
            deliver_({session, text, status, warning, received});
        });
    }
    // Waits until everything queued so far has run.
    void drain() {
        // A marker task at the tail of a serial queue runs after all work queued earlier. Calling
        // this from the queue itself would wait for ever, as the marker could not start.
        std::promise<void> done;
        queue_.post([&] { done.set_value(); });
        done.get_future().wait();
    }
    std::vector<std::string> selections() {
        drain();
        std::lock_guard lock(mutex_);
        return selections_;
    }
    std::vector<Configuration> configurations() {
        drain();
        std::lock_guard lock(mutex_);
        return configurations_;
    }

  private:
    Delivery deliver_;
    std::vector<std::string> listing_;
    std::mutex mutex_;
    Uuid session_;
    std::vector<std::string> selections_;
    std::vector<Configuration> configurations_;
    // Last: it stops before the members its work uses go.
    SerialQueue queue_{"quelvo.controller-clock"};
};

class GameClockSourcesTest : public ::testing::Test {
  protected:
    GameClockSourcesTest() {
        // The model calls this factory for its reader. The fixture keeps a second pointer to the
        // same object, so tests can report through it; the pointer is empty until the factory has
        // run, so the tests touch the model first.
        harness.clockReader = [this](bool allowSimulator, ControllerClockReader::Delivery deliver) {
            simulatorAllowed = allowSimulator;
            reader = std::make_shared<QueuedClockReader>(std::move(deliver), listing);
            return reader;
        };
    }
    GameClockSources& clocks() { return harness.model().clocks(); }
    // Both entries are set before the model is first used, and the factory then gets true for the
    // simulator.
    void withDiagnostics() {
        harness.info = InfoDictionary(nlohmann::json{{"QuelvoReleaseChannel", "private-next-pilot"},
                                                     {"QuelvoScoreboardDiagnosticsEnabled", true}});
    }
    // Lets the reader's deliveries so far reach the model.
    void deliver() {
        // The order matters: running the main executor first could find nothing there while a
        // report still sat on the reader's queue.
        reader->drain();
        harness.main.runUntilIdle();
    }
    std::size_t boardsSent() const {
        const auto& calls = harness.engine->calls;
        return static_cast<std::size_t>(std::count(calls.begin(), calls.end(), "setScoreboard"));
    }

    std::vector<std::string> listing{"/dev/ttyUSB0", "/dev/ttyACM1"};
    ModelHarness harness;
    std::shared_ptr<QueuedClockReader> reader;
    std::optional<bool> simulatorAllowed;
};

TEST_F(GameClockSourcesTest, OnlyTheNewSessionsUpdatesReachTheModelAroundAChangeOfPath) {
    std::vector<std::string> statuses;
    clocks().controllerClockStatus().changed().connect(
        [&] { statuses.push_back(clocks().controllerClockStatus().get()); });

    clocks().setControllerClockPath("/dev/ttyUSB0");
    const Uuid first = clocks().controllerClockSession();
    reader->report("8:00", "Connected \u00b7 8:00", std::nullopt, 12.5);
    reader->drain();  // the old session's update now waits on the main executor
    clocks().setControllerClockPath("/dev/ttyACM1");
    reader->report(std::nullopt, "USB disconnected", unavailable, std::nullopt);
    deliver();

    EXPECT_NE(clocks().controllerClockSession(), first);
    EXPECT_EQ(reader->selections(), (std::vector<std::string>{"/dev/ttyUSB0", "/dev/ttyACM1"}));
    // Each choice of path signals once, even though the text is the same both times. The connected
    // status is absent because its report carried the first session.
    EXPECT_EQ(statuses, (std::vector<std::string>{"Waiting for controller",
                                                  "Waiting for controller", "USB disconnected"}));
    EXPECT_EQ(clocks().controllerClockWarning().get(), unavailable);
    EXPECT_EQ(clocks().clockReceivedUptime(), std::nullopt);
    EXPECT_EQ(harness.model().content().controllerClockText().get(), std::nullopt);
    EXPECT_EQ(harness.engine->lastBoard->controllerClock, std::nullopt);
    EXPECT_EQ(simulatorAllowed, false);
}

TEST_F(GameClockSourcesTest, AChangedClockResendsTheStyledScoreboardAndARepeatOnlyItsTime) {
    clocks().setControllerClockPath("/dev/ttyUSB0");
    reader->report("8:00", "Connected \u00b7 8:00", std::nullopt, 12.5);
    deliver();
    EXPECT_EQ(clocks().controllerClockStatus().get(), "Connected \u00b7 8:00");
    EXPECT_EQ(harness.engine->lastBoard->controllerClock, "8:00");
    EXPECT_EQ(clocks().clockReceivedUptime(), 12.5);

    const std::size_t sent = boardsSent();
    int statusChanges = 0;
    clocks().controllerClockStatus().changed().connect([&] { ++statusChanges; });
    // Same text, half a second later: the received time moves from 12.5 to 13.0, but neither a
    // board nor a status signal follows.
    reader->report("8:00", "Connected \u00b7 8:00", std::nullopt, 13.0);
    deliver();
    EXPECT_EQ(clocks().clockReceivedUptime(), 13.0);
    EXPECT_EQ(boardsSent(), sent);
    EXPECT_EQ(statusChanges, 0);

    reader->report("7:59", "Connected \u00b7 7:59", std::nullopt, 14.0);
    deliver();
    EXPECT_EQ(boardsSent(), sent + 1);
    EXPECT_EQ(harness.engine->lastBoard->controllerClock, "7:59");
}

TEST_F(GameClockSourcesTest, TheSamePathTwiceChangesNothing) {
    clocks().setControllerClockPath("/dev/ttyUSB0");
    reader->report("8:00", "Connected \u00b7 8:00", std::nullopt, 12.5);
    deliver();
    const Uuid session = clocks().controllerClockSession();

    // Choosing the path already in use keeps the session, so reports already under way would still
    // match, and the reader is not asked again.
    clocks().setControllerClockPath("/dev/ttyUSB0");
    EXPECT_EQ(clocks().controllerClockSession(), session);
    EXPECT_EQ(clocks().controllerClockStatus().get(), "Connected \u00b7 8:00");
    EXPECT_EQ(reader->selections(), std::vector<std::string>{"/dev/ttyUSB0"});
}

TEST_F(GameClockSourcesTest, TurningTheClockOffIsOffAtOnceAndStaysOff) {
    clocks().setControllerClockPath("/dev/ttyUSB0");
    reader->report("8:00", "Connected \u00b7 8:00", std::nullopt, 12.5);
    deliver();
    // Left on the main executor, so that this report is still in flight when the clock is turned
    // off.
    reader->report("7:59", "Connected \u00b7 7:59", std::nullopt, 13.5);
    reader->drain();

    clocks().setControllerClockPath("");
    // Read with no deliver() in between: the switch takes effect within the call, without waiting
    // for the reader.
    EXPECT_EQ(clocks().controllerClockStatus().get(), "Off");
    EXPECT_EQ(harness.engine->lastBoard->controllerClock, std::nullopt);
    reader->report("7:58", "Connected \u00b7 7:58", std::nullopt, 14.5);
    deliver();
    EXPECT_EQ(clocks().controllerClockStatus().get(), "Off");
    EXPECT_EQ(clocks().clockReceivedUptime(), std::nullopt);
    EXPECT_EQ(harness.model().content().controllerClockText().get(), std::nullopt);
}

TEST_F(GameClockSourcesTest, OnlyListedDevicesAndTheSimulatedClockWithDiagnosticsAreTaken) {
    peers::TemporaryFolder folder;
    const std::filesystem::path fifo = folder.path() / "clock";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // The listing holds /dev/ttyUSB0, so the entry with a trailing space and the one cut short
    // show that a path must match in full. The simulated clock is refused as diagnostics are off
    // here.
    for (const std::string& path : {std::string("/etc/passwd"), std::string("../dev/ttyUSB0"),
                                    fifo.string(), std::string("quelvo-diagnostic-clock"),
                                    std::string("/dev/ttyUSB0 "), std::string("/dev/ttyUSB")}) {
        SCOPED_TRACE(path);
        clocks().setControllerClockPath(path);
        EXPECT_EQ(clocks().controllerClockPath().get(), "");
        EXPECT_EQ(clocks().controllerClockStatus().get(), "Off");
    }
    EXPECT_EQ(reader->selections(), std::vector<std::string>{});
}

TEST_F(GameClockSourcesTest, ChoosingTheSimulatedClockAppliesItsStartAndLoopingButNotRunning) {
    withDiagnostics();
    clocks().setSimulatedClockRunning(true);
    clocks().setSimulatedClockInterrupted(true);
    clocks().setSimulatedClockLooping(false);
    clocks().setSimulatedClockStartSeconds(90);
    clocks().configureSimulatedClock(false);  // another source is chosen: nothing reaches it

    clocks().setControllerClockPath("quelvo-diagnostic-clock");
    EXPECT_EQ(simulatorAllowed, true);
    // The choice puts running and interrupted back to false but keeps looping off and the start at
    // 90, so the reader's one configuration is {false, false, false, 90}. A second entry would
    // mean that the earlier call had got through.
    EXPECT_FALSE(clocks().simulatedClockRunning().get());
    EXPECT_FALSE(clocks().simulatedClockInterrupted().get());
    EXPECT_EQ(clocks().controllerClockStatus().get(), "Waiting for controller");
    EXPECT_EQ(reader->selections(), std::vector<std::string>{"quelvo-diagnostic-clock"});
    EXPECT_EQ(reader->configurations(),
              (std::vector<QueuedClockReader::Configuration>{{false, false, false, 90}}));
}

TEST_F(GameClockSourcesTest, StartValuesAreClampedAndStoredBackAndOnlyARestartResets) {
    withDiagnostics();
    clocks().setControllerClockPath("quelvo-diagnostic-clock");
    clocks().setSimulatedClockRunning(true);
    clocks().setSimulatedClockStartSeconds(-5);
    clocks().configureSimulatedClock(false);
    EXPECT_EQ(clocks().simulatedClockStartSeconds().get(), 0);
    clocks().setSimulatedClockStartSeconds(7000);
    clocks().configureSimulatedClock(true);
    EXPECT_EQ(clocks().simulatedClockStartSeconds().get(), 5999);

    // The first entry comes from the choice itself, with a start of 480. The second follows -5:
    // the stored start becomes 0, yet no reset value is sent because no restart was asked for. The
    // third is a restart, so 7000 goes out as 5999.
    EXPECT_EQ(reader->configurations(),
              (std::vector<QueuedClockReader::Configuration>{{false, false, true, 480},
                                                             {true, false, true, std::nullopt},
                                                             {true, false, true, 5999}}));
}

TEST_F(GameClockSourcesTest, ClearingTheBroadcastTurnsTheClockOff) {
    clocks().setControllerClockPath("/dev/ttyACM1");
    reader->report("3:10", "Connected \u00b7 3:10", std::nullopt, 20.0);
    deliver();
    harness.model().reset().clear();
    EXPECT_EQ(clocks().controllerClockPath().get(), "");
    EXPECT_EQ(clocks().controllerClockStatus().get(), "Off");
    EXPECT_EQ(harness.model().content().controllerClockText().get(), std::nullopt);
    // Clearing passes an empty path on to the reader after the device path, so the reader learns
    // that the choice has ended.
    EXPECT_EQ(reader->selections(), (std::vector<std::string>{"/dev/ttyACM1", ""}));
}

}  // namespace
}  // namespace quelvo::model_test
