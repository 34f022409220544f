#include "platform/ThreadPriority.hpp"

#include <fmt/format.h>
#include <gio/gio.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <utility>

#include "platform/MessageBus.hpp"

namespace quelvo {

namespace {

constexpr int callTimeoutMilliseconds = 500;
constexpr const char* kitName = "org.freedesktop.RealtimeKit1";
constexpr const char* kitPath = "/org/freedesktop/RealtimeKit1";

using Bus = std::unique_ptr<GDBusConnection, decltype(&g_object_unref)>;

// Whether the call was answered without an error.
bool callRealtimeKit(GDBusConnection* bus, const char* method, GVariant* arguments) {
    GVariant* reply = g_dbus_connection_call_sync(bus, kitName, kitPath, kitName, method, arguments,
                                                  nullptr, G_DBUS_CALL_FLAGS_NO_AUTO_START,
                                                  callTimeoutMilliseconds, nullptr, nullptr);
    if (reply) g_variant_unref(reply);
    return reply != nullptr;
}

// One of RealtimeKit's integer properties; absent where it has none (an older RealtimeKit).
std::optional<std::int64_t> realtimeKitProperty(GDBusConnection* bus, const char* name) {
    GVariant* reply = g_dbus_connection_call_sync(
        bus, kitName, kitPath, "org.freedesktop.DBus.Properties", "Get",
        g_variant_new("(ss)", kitName, name), G_VARIANT_TYPE("(v)"),
        G_DBUS_CALL_FLAGS_NO_AUTO_START, callTimeoutMilliseconds, nullptr, nullptr);
    if (!reply) return std::nullopt;
    GVariant* value = nullptr;
    g_variant_get(reply, "(v)", &value);
    std::optional<std::int64_t> number;
    if (g_variant_is_of_type(value, G_VARIANT_TYPE_INT32)) number = g_variant_get_int32(value);
    if (g_variant_is_of_type(value, G_VARIANT_TYPE_INT64)) number = g_variant_get_int64(value);
    g_variant_unref(value);
    g_variant_unref(reply);
    return number;
}

// RealtimeKit hands out real-time scheduling only to a process whose hard RLIMIT_RTTIME is
// within its budget; soft and hard alike, so that a runaway thread is stopped at that budget.
bool limitRealtimeCpuTime(std::int64_t budgetMicroseconds) {
    rlimit limit{};
    if (budgetMicroseconds <= 0 || ::getrlimit(RLIMIT_RTTIME, &limit) != 0) return false;
    limit.rlim_max = std::min(limit.rlim_max, rlim_t(budgetMicroseconds));
    limit.rlim_cur = limit.rlim_max;
    return ::setrlimit(RLIMIT_RTTIME, &limit) == 0;
}

bool askRealtimeKitForRoundRobin(GDBusConnection* bus, pid_t thread) {
    const auto highest = realtimeKitProperty(bus, "MaxRealtimePriority");
    if (!highest || *highest < ThreadPriority::roundRobinPriority) return false;
    const auto budget = realtimeKitProperty(bus, "RTTimeUSecMax");
    if (!budget || !limitRealtimeCpuTime(*budget)) return false;
    return callRealtimeKit(
        bus, "MakeThreadRealtime",
        g_variant_new("(tu)", guint64(thread), guint32(ThreadPriority::roundRobinPriority)));
}

bool askRealtimeKitForNiceLevel(GDBusConnection* bus, pid_t thread) {
    return callRealtimeKit(
        bus, "MakeThreadHighPriority",
        g_variant_new("(ti)", guint64(thread), gint32(ThreadPriority::raisedNiceLevel)));
}

// The nice level asked for, or the lowest RLIMIT_NICE allows when that is higher (20 - limit).
bool lowerNiceLevel(pid_t thread) {
    if (::setpriority(PRIO_PROCESS, id_t(thread), ThreadPriority::raisedNiceLevel) == 0) {
        return true;
    }
    rlimit limit{};
    if (::getrlimit(RLIMIT_NICE, &limit) != 0) return false;
    const int floor = 20 - int(std::min<rlim_t>(limit.rlim_cur, 40));
    errno = 0;
    const int current = ::getpriority(PRIO_PROCESS, id_t(thread));
    if (errno != 0 || floor >= current) return false;
    return ::setpriority(PRIO_PROCESS, id_t(thread), floor) == 0;
}

bool scheduleRoundRobin(pid_t thread) {
    const sched_param parameter{ThreadPriority::roundRobinPriority};
    // Threads and processes started from it run as ordinary work again.
    return ::sched_setscheduler(thread, SCHED_RR | SCHED_RESET_ON_FORK, &parameter) == 0;
}

ThreadPriority::Grant raise(pid_t thread, ThreadPriority::Aim aim, const std::string& busAddress) {
    using Grant = ThreadPriority::Grant;
    const Bus bus(connectToMessageBus(G_BUS_TYPE_SYSTEM, busAddress), &g_object_unref);
    if (bus && aim == ThreadPriority::Aim::realtime &&
        askRealtimeKitForRoundRobin(bus.get(), thread)) {
        return Grant::realtimeKitRoundRobin;
    }
    if (bus && askRealtimeKitForNiceLevel(bus.get(), thread)) return Grant::realtimeKit;
    if (lowerNiceLevel(thread)) return Grant::niceLevel;
    if (scheduleRoundRobin(thread)) return Grant::roundRobin;
    return Grant::unchanged;
}

// Once per label and outcome: each publishing attempt makes its encode queue anew.
bool firstOf(const std::string& label, ThreadPriority::Grant grant) {
    static std::mutex mutex;
    static std::set<std::pair<std::string, ThreadPriority::Grant>> logged;
    std::lock_guard lock(mutex);
    return logged.emplace(label, grant).second;
}

// The log's line, such as "quelvo.media runs at nice level -10 (RealtimeKit)".
std::string describe(const std::string& label, ThreadPriority::Grant grant) {
    using Grant = ThreadPriority::Grant;
    const int level = ::getpriority(PRIO_PROCESS, id_t(::gettid()));
    switch (grant) {
        case Grant::realtimeKitRoundRobin: {
            rlimit budget{};
            ::getrlimit(RLIMIT_RTTIME, &budget);
            return fmt::format(
                "{} runs round-robin at priority {} (RealtimeKit) with a budget of {} "
                "microseconds between waits",
                label, ThreadPriority::roundRobinPriority, budget.rlim_cur);
        }
        case Grant::realtimeKit:
            return fmt::format("{} runs at nice level {} (RealtimeKit)", label,
                               ThreadPriority::raisedNiceLevel);
        case Grant::niceLevel:
            return fmt::format("{} runs at nice level {} (setpriority)", label, level);
        case Grant::roundRobin:
            return fmt::format("{} runs round-robin at priority {} (sched_setscheduler)", label,
                               ThreadPriority::roundRobinPriority);
        case Grant::unchanged:
            break;
    }
    return fmt::format(
        "{} runs at ordinary priority, nice level {}: neither RealtimeKit nor this user's limits "
        "allow more",
        label, level);
}

}  // namespace

ThreadPriority::Grant ThreadPriority::raiseThisThread(const std::string& label, Aim aim,
                                                      const std::string& busAddress) {
    const Grant grant = raise(::gettid(), aim, busAddress);
    if (firstOf(label, grant)) std::fprintf(stderr, "%s\n", describe(label, grant).c_str());
    return grant;
}

}  // namespace quelvo
