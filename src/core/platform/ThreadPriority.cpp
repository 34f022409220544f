#include "platform/ThreadPriority.hpp"

#include <fmt/format.h>
#include <gio/gio.h>
#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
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

// The threads RealtimeKit made real-time, so that SIGXCPU can make them ordinary work again.
constexpr std::size_t realtimeSlots = 16;
std::atomic<pid_t> realtimeThreads[realtimeSlots];

// A thread past the soft limit gets there because it has not waited for half its budget; at the
// hard limit the kernel would kill the whole program, recording and all.
void demoteRealtimeThreads(int) {
    const sched_param ordinary{0};
    for (auto& slot : realtimeThreads) {
        const pid_t thread = slot.exchange(0);
        if (thread != 0) ::sched_setscheduler(thread, SCHED_OTHER, &ordinary);
    }
    static constexpr char note[] =
        "a real-time thread ran past half its CPU-time budget without a wait: the real-time "
        "threads run as ordinary work again\n";
    [[maybe_unused]] const auto written = ::write(STDERR_FILENO, note, sizeof note - 1);
}

// Cleared when the thread ends, so that a later thread with its id is never touched.
struct RealtimeSlot {
    std::atomic<pid_t>* slot = nullptr;
    ~RealtimeSlot() {
        if (slot) slot->store(0);
    }
};

void noteRealtimeThread(pid_t thread) {
    thread_local RealtimeSlot held;
    if (held.slot) return;
    for (auto& slot : realtimeThreads) {
        pid_t empty = 0;
        if (slot.compare_exchange_strong(empty, thread)) {
            held.slot = &slot;
            return;
        }
    }
}

// RealtimeKit hands out real-time scheduling only to a process whose hard RLIMIT_RTTIME is
// within its budget. The soft limit, at half of it, warns first.
bool limitRealtimeCpuTime(std::int64_t budgetMicroseconds) {
    rlimit limit{};
    if (budgetMicroseconds <= 0 || ::getrlimit(RLIMIT_RTTIME, &limit) != 0) return false;
    limit.rlim_max = std::min(limit.rlim_max, rlim_t(budgetMicroseconds));
    limit.rlim_cur = limit.rlim_max / 2;
    static std::once_flag handled;
    std::call_once(handled, [] {
        struct sigaction action {};
        action.sa_handler = demoteRealtimeThreads;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        ::sigaction(SIGXCPU, &action, nullptr);
    });
    return ::setrlimit(RLIMIT_RTTIME, &limit) == 0;
}

bool askRealtimeKitForRoundRobin(GDBusConnection* bus, pid_t thread) {
    const auto highest = realtimeKitProperty(bus, "MaxRealtimePriority");
    if (!highest || *highest < ThreadPriority::roundRobinPriority) return false;
    const auto budget = realtimeKitProperty(bus, "RTTimeUSecMax");
    if (!budget || !limitRealtimeCpuTime(*budget)) return false;
    if (!callRealtimeKit(
            bus, "MakeThreadRealtime",
            g_variant_new("(tu)", guint64(thread), guint32(ThreadPriority::roundRobinPriority)))) {
        return false;
    }
    noteRealtimeThread(thread);
    return true;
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
                label, ThreadPriority::roundRobinPriority, budget.rlim_max);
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

void ThreadPriority::lowerThisThread() {
    const id_t thread = id_t(::gettid());
    errno = 0;
    const int current = ::getpriority(PRIO_PROCESS, thread);
    if (errno == 0 && current >= backgroundNiceLevel) return;
    ::setpriority(PRIO_PROCESS, thread, backgroundNiceLevel);
}

}  // namespace quelvo
