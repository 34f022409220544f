/*
 * Answers at once from shared atomics and leaves the bus call and the file reads to a worker job,
 * whose results a later call picks up. The job holds the atomics and a copy of the sources, not
 * the PowerState, so it can finish after that object is gone. What cannot be read counts as
 * low-power mode off or as a nominal zone.
 */
#include "platform/PowerState.hpp"

#include <gio/gio.h>

#include <algorithm>
#include <fstream>
#include <string_view>

#include "platform/MessageBus.hpp"

namespace quelvo {

PowerState::PowerState(WorkerPool& workers, const MonotonicClock& clock, Sources sources)
    : workers_(workers), clock_(clock), sources_(std::move(sources)) {}

PowerReading PowerState::current() {
    const Nanoseconds now = clock_.now();
    // The period is checked before exchange claims the reading flag, so a call that comes too
    // early does not leave the flag set; a read still running blocks a second one. lastRefresh_
    // has no lock, so calls must not overlap.
    if ((!lastRefresh_ || now - *lastRefresh_ >= refreshPeriod) &&
        !shared_->reading.exchange(true)) {
        lastRefresh_ = now;
        workers_.post([shared = shared_, sources = sources_] {
            shared->lowPowerMode.store(readLowPowerMode(sources.busAddress));
            shared->thermalState.store(readThermalState(sources.thermalZones));
            shared->reading.store(false);
        });
    }
    return {shared_->lowPowerMode.load(), shared_->thermalState.load()};
}

bool PowerState::readLowPowerMode(const std::string& busAddress) {
    GDBusConnection* bus = connectToMessageBus(G_BUS_TYPE_SYSTEM, busAddress);
    if (!bus) return false;
    // The call does not start an absent service and gives up after 1000 ms, which bounds how long
    // it holds the worker.
    GVariant* reply = g_dbus_connection_call_sync(
        bus, "net.hadess.PowerProfiles", "/net/hadess/PowerProfiles",
        "org.freedesktop.DBus.Properties", "Get",
        g_variant_new("(ss)", "net.hadess.PowerProfiles", "ActiveProfile"), G_VARIANT_TYPE("(v)"),
        G_DBUS_CALL_FLAGS_NO_AUTO_START, 1000, nullptr, nullptr);
    bool saving = false;
    if (reply) {
        GVariant* value = nullptr;
        g_variant_get(reply, "(v)", &value);
        if (g_variant_is_of_type(value, G_VARIANT_TYPE_STRING)) {
            saving = std::string_view(g_variant_get_string(value, nullptr)) == "power-saver";
        }
        g_variant_unref(value);
        g_variant_unref(reply);
    }
    g_object_unref(bus);
    return saving;
}

namespace {

std::optional<long long> numberIn(const std::filesystem::path& file) {
    std::ifstream in(file);
    long long value = 0;
    if (!(in >> value)) return std::nullopt;
    return value;
}

std::string wordIn(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::string word;
    in >> word;
    return word;
}

int zoneState(const std::filesystem::path& zone) {
    const auto temperature = numberIn(zone / "temp");
    if (!temperature) return 0;
    int state = 0;
    // Trip points are numbered from 0, and the first missing number ends the scan. With passive at
    // 95000 and critical at 105000, a temperature of 96000 gives 1.
    for (int trip = 0; trip < 64; ++trip) {
        const std::string prefix = "trip_point_" + std::to_string(trip);
        const auto limit = numberIn(zone / (prefix + "_temp"));
        if (!limit) break;
        if (*temperature < *limit || *limit <= 0) continue;
        const std::string type = wordIn(zone / (prefix + "_type"));
        state = std::max(state, type == "critical"  ? 3
                                : type == "hot"     ? 2
                                : type == "passive" ? 1
                                                    : 0);
    }
    return state;
}

}  // namespace

int PowerState::readThermalState(const std::filesystem::path& thermalZones) {
    int state = 0;
    try {
        for (const auto& entry : std::filesystem::directory_iterator(thermalZones)) {
            // The folder also lists cooling devices, which have no temperature of their own.
            if (entry.path().filename().string().rfind("thermal_zone", 0) != 0) continue;
            state = std::max(state, zoneState(entry.path()));
        }
    } catch (const std::filesystem::filesystem_error&) {
        // No zones to read: nominal.
    }
    return state;
}

}  // namespace quelvo
