/*
 * Checks how the thermal state and the low-power flag are read and cached. Thermal input is a
 * made-up directory tree of zone files, and the message bus is a private one without a power
 * service. The caching test combines a real worker thread with a hand-moved clock: a reading
 * arrives at an unknown moment, but becomes due again only when the clock is advanced.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "peers/PrivateMessageBus.hpp"
#include "peers/TemporaryFolder.hpp"
#include "platform/ManualExecutor.hpp"
#include "platform/PowerState.hpp"

namespace quelvo {
namespace {

using namespace std::chrono_literals;

// A thermal zone as the kernel lists it: its temperature and trip points in millidegrees.
void zone(const peers::TemporaryFolder& root, int number, int temperature,
          const std::vector<std::pair<std::string, int>>& trips) {
    // A second call for the same zone overwrites its files but leaves surplus trip points: the
    // last call for zone 2 passes two trips, so trip_point_2 remains at 105,000, which 71,000 does
    // not reach.
    const std::string name = "thermal_zone" + std::to_string(number) + "/";
    std::filesystem::create_directories(root.path() / name);
    root.write(name + "temp", std::to_string(temperature) + "\n");
    for (std::size_t i = 0; i < trips.size(); ++i) {
        const std::string trip = name + "trip_point_" + std::to_string(i);
        root.write(trip + "_type", trips[i].first + "\n");
        root.write(trip + "_temp", std::to_string(trips[i].second) + "\n");
    }
}

TEST(PowerState, TakesTheWorstThermalZoneByItsTripPoints) {
    peers::TemporaryFolder sys;
    EXPECT_EQ(PowerState::readThermalState(sys.path()), 0);
    EXPECT_EQ(PowerState::readThermalState(sys.path() / "missing"), 0);
    zone(sys, 0, 50'000, {{"passive", 80'000}});
    zone(sys, 1, 30'000, {});
    EXPECT_EQ(PowerState::readThermalState(sys.path()), 0);
    // 95,000 lies past hot but below critical, giving 2; the cooler zones do not lower it.
    // Reaching a trip point counts as passing it: exactly 105,000 gives 3 below.
    zone(sys, 2, 95'000, {{"passive", 70'000}, {"hot", 90'000}, {"critical", 105'000}});
    EXPECT_EQ(PowerState::readThermalState(sys.path()), 2);
    zone(sys, 2, 105'000, {{"passive", 70'000}, {"hot", 90'000}, {"critical", 105'000}});
    EXPECT_EQ(PowerState::readThermalState(sys.path()), 3);
    zone(sys, 2, 71'000, {{"active", 40'000}, {"passive", 70'000}});
    EXPECT_EQ(PowerState::readThermalState(sys.path()), 1);
}

TEST(PowerState, WithoutAPowerProfilesServiceLowPowerIsOff) {
    peers::PrivateMessageBus bus(peers::PrivateMessageBus::ServiceActivation::never);
    // Neither a bus without the service nor an address without a bus may throw; both read as off.
    EXPECT_FALSE(PowerState::readLowPowerMode(bus.address()));
    EXPECT_FALSE(PowerState::readLowPowerMode("unix:path=/nonexistent/bus"));
}

TEST(PowerState, ReadsOnAWorkerAndRefreshesOnlyWhenDue) {
    peers::TemporaryFolder sys;
    peers::PrivateMessageBus bus(peers::PrivateMessageBus::ServiceActivation::never);
    zone(sys, 0, 95'000, {{"hot", 90'000}});
    ManualExecutor clock;
    WorkerPool workers(1, "quelvo.test");
    PowerState power(workers, clock, {bus.address(), sys.path()});
    const auto until = [&](int state) {
        // The worker runs in real time, so this has to poll; the 30 s only bound a failing run.
        const auto deadline = std::chrono::steady_clock::now() + 30s;
        while (std::chrono::steady_clock::now() < deadline) {
            if (power.current().thermalState == state) return true;
            std::this_thread::yield();
        }
        return false;
    };
    ASSERT_TRUE(until(2));
    zone(sys, 0, 50'000, {{"hot", 90'000}});
    // Every call within the period answers from the cache.
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(power.current().thermalState, 2);
    // Moving the clock by exactly one period is enough to make a new reading due.
    clock.advance(PowerState::refreshPeriod);
    EXPECT_TRUE(until(0));
    EXPECT_FALSE(power.current().lowPowerMode);
}

}  // namespace
}  // namespace quelvo
