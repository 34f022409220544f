#include "platform/ThreadPriority.hpp"

#include <fmt/format.h>
#include <gio/gio.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <mutex>
#include <set>
#include <utility>

#include "platform/MessageBus.hpp"

namespace quelvo {

namespace {

constexpr int callTimeoutMilliseconds = 500;

bool askRealtimeKit(pid_t thread, const std::string& busAddress) {
    GDBusConnection* bus = connectToMessageBus(G_BUS_TYPE_SYSTEM, busAddress);
    if (!bus) return false;
    GVariant* reply = g_dbus_connection_call_sync(
        bus, "org.freedesktop.RealtimeKit1", "/org/freedesktop/RealtimeKit1",
        "org.freedesktop.RealtimeKit1", "MakeThreadHighPriority",
        g_variant_new("(ti)", guint64(thread), gint32(ThreadPriority::raisedNiceLevel)), nullptr,
        G_DBUS_CALL_FLAGS_NO_AUTO_START, callTimeoutMilliseconds, nullptr, nullptr);
    if (reply) g_variant_unref(reply);
    g_object_unref(bus);
    return reply != nullptr;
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

ThreadPriority::Grant raise(pid_t thread, const std::string& busAddress) {
    using Grant = ThreadPriority::Grant;
    if (askRealtimeKit(thread, busAddress)) return Grant::realtimeKit;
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

ThreadPriority::Grant ThreadPriority::raiseThisThread(const std::string& label,
                                                      const std::string& busAddress) {
    const Grant grant = raise(::gettid(), busAddress);
    if (firstOf(label, grant)) std::fprintf(stderr, "%s\n", describe(label, grant).c_str());
    return grant;
}

}  // namespace quelvo
