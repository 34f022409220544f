#include "platform/ThreadPriority.hpp"

#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "peers/BusServiceStandIn.hpp"
#include "peers/PrivateMessageBus.hpp"

namespace quelvo {
namespace {

using Grant = ThreadPriority::Grant;
using peers::PrivateMessageBus;

// In D-Bus type codes this takes a 64-bit unsigned thread id and a 32-bit signed nice level. It
// declares no real-time method and no properties, so the code under test has to manage without
// them.
constexpr const char* realtimeKit =
    "<node><interface name='org.freedesktop.RealtimeKit1'>"
    "<method name='MakeThreadHighPriority'><arg type='t' direction='in'/>"
    "<arg type='i' direction='in'/></method></interface></node>";

// What a thread of its own got, as the media queue's thread would, and where it ended up.
struct Raised {
    Grant grant = Grant::unchanged;
    pid_t thread = 0;
    int niceLevel = 0;
    int policy = SCHED_OTHER;
    std::string log;
};

enum class Capability { kept, dropped };

// Whether the calling thread may set any nice level or policy whatever its limits (CAP_SYS_NICE,
// which root has); `dropped` takes it away from the calling thread alone.
bool niceCapability(Capability change = Capability::kept) {
    // Version 3 of this interface spreads the capability bits over two 32-bit words, hence the
    // array of two and the division and remainder by 32. A pid of 0 means the calling thread.
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2]{};
    if (::syscall(SYS_capget, &header, data) != 0) return false;
    const std::uint32_t bit = 1u << (CAP_SYS_NICE % 32);
    if (change == Capability::dropped) {
        // Clearing the effective bit is enough, because the kernel checks that set when a thread
        // asks for a priority.
        data[CAP_SYS_NICE / 32].effective &= ~bit;
        // Returning true reports that the capability could not be dropped, which fails the
        // caller's assertion.
        if (::syscall(SYS_capset, &header, data) != 0) return true;
    }
    return (data[CAP_SYS_NICE / 32].effective & bit) != 0;
}

// Raises a fresh thread and reads back, from inside it, what the kernel now reports. A new thread
// per call means that neither a dropped capability nor a raised priority carries over to the next
// case or to the test's own thread.
Raised raiseOnANewThread(const std::string& label, const std::string& busAddress,
                         Capability capability = Capability::dropped,
                         ThreadPriority::Aim aim = ThreadPriority::Aim::realtime) {
    Raised raised;
    // Capture starts before the thread and is collected after the join, so the log is complete and
    // holds all that was written in between.
    testing::internal::CaptureStderr();
    std::thread([&] {
        if (capability == Capability::dropped) {
            // A failure here leaves the lambda but not the enclosing function, so the result keeps
            // its default values.
            ASSERT_FALSE(niceCapability(capability));
        }
        raised.thread = ::gettid();
        raised.grant = ThreadPriority::raiseThisThread(label, aim, busAddress);
        // Linux keeps the nice level per thread, so a thread id is passed where other systems
        // expect a process.
        raised.niceLevel = ::getpriority(PRIO_PROCESS, id_t(raised.thread));
        // The reset-on-fork flag is reported as part of the policy; masking it lets the result be
        // compared with SCHED_RR or SCHED_OTHER directly.
        raised.policy = ::sched_getscheduler(0) & ~SCHED_RESET_ON_FORK;
    }).join();
    raised.log = testing::internal::GetCapturedStderr();
    return raised;
}

// Sets the soft limit for the test and puts it back after; false where the hard limit is lower.
class SoftLimit {
  public:
    // A process may move its soft limit up to the hard limit without privilege; a higher value
    // makes setrlimit fail, and `applied_` records that. The hard limit is passed back unchanged,
    // so the restore in the destructor is always within it.
    SoftLimit(int resource, rlim_t value) : resource_(resource) {
        ::getrlimit(resource_, &saved_);
        rlimit wanted = saved_;
        wanted.rlim_cur = value;
        applied_ = ::setrlimit(resource_, &wanted) == 0;
    }
    ~SoftLimit() { ::setrlimit(resource_, &saved_); }
    bool applied() const { return applied_; }

  private:
    int resource_;
    rlimit saved_{};
    bool applied_ = false;
};

// An older RealtimeKit, without real-time scheduling to offer: a nice level is asked for.
TEST(ThreadPriorityTest, RealtimeKitRaisesTheThreadWhereItAnswers) {
    PrivateMessageBus bus(PrivateMessageBus::ServiceActivation::never);
    peers::BusServiceStandIn service(bus.address(), "org.freedesktop.RealtimeKit1",
                                     "/org/freedesktop/RealtimeKit1", realtimeKit);
    ASSERT_TRUE(service.serving());
    const Raised raised = raiseOnANewThread("quelvo.kit", bus.address());
    EXPECT_EQ(raised.grant, Grant::realtimeKit);
    const auto calls = service.calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].method, "MakeThreadHighPriority");
    // The arguments are compared in GVariant text form, where a 64-bit value carries its type and
    // a plain 32-bit integer does not.
    EXPECT_EQ(calls[0].arguments, "(uint64 " + std::to_string(raised.thread) + ", -10)");
    EXPECT_EQ(raised.log, "quelvo.kit runs at nice level -10 (RealtimeKit)\n");
}

// Adds a real-time request taking an unsigned 32-bit priority, and two readable properties: the
// highest priority as a 32-bit integer and the time budget as a 64-bit one.
constexpr const char* realtimeKitWithBudget =
    "<node><interface name='org.freedesktop.RealtimeKit1'>"
    "<method name='MakeThreadRealtime'><arg type='t' direction='in'/>"
    "<arg type='u' direction='in'/></method>"
    "<method name='MakeThreadHighPriority'><arg type='t' direction='in'/>"
    "<arg type='i' direction='in'/></method>"
    "<property name='MaxRealtimePriority' type='i' access='read'/>"
    "<property name='RTTimeUSecMax' type='x' access='read'/>"
    "</interface></node>";

// What the stand-in RealtimeKit offers and whether it grants real-time scheduling.
struct Offer {
    std::int32_t highestPriority = 20;
    // In microseconds, the unit that RLIMIT_RTTIME also uses.
    std::int64_t budget = 200000;
    bool grantsRealtime = true;
};

enum class Scheduling { pretended, real };

// `real` makes the thread round-robin as RealtimeKit would, where this process may.
peers::BusServiceStandIn::Answer answerWith(const Offer& offer, std::mutex& mutex,
                                            Scheduling scheduling = Scheduling::pretended) {
    // Offer and mutex are captured by reference, so both must outlive the service that holds this
    // answer; the tests declare them before it.
    return [&offer, &mutex, scheduling](GVariant* arguments, GDBusMethodInvocation* invocation) {
        // The test replaces the offer between cases while calls may be answered on another thread,
        // so both sides take this lock.
        std::lock_guard lock(mutex);
        const std::string method = g_dbus_method_invocation_get_method_name(invocation);
        if (method == "Get") {
            const gchar* property = nullptr;
            // A property read passes the interface name first and the property name second, hence
            // index 1. The string is borrowed from `arguments` and is not freed here.
            g_variant_get_child(arguments, 1, "&s", &property);
            GVariant* value = std::string(property) == "MaxRealtimePriority"
                                  ? g_variant_new_int32(offer.highestPriority)
                                  : g_variant_new_int64(offer.budget);
            g_dbus_method_invocation_return_value(invocation, g_variant_new("(v)", value));
        } else if (method == "MakeThreadRealtime" && !offer.grantsRealtime) {
            g_dbus_method_invocation_return_dbus_error(
                invocation, "org.freedesktop.DBus.Error.AccessDenied", "not allowed");
        } else if (method == "MakeThreadRealtime" && scheduling == Scheduling::real) {
            guint64 thread = 0;
            guint32 priority = 0;
            g_variant_get(arguments, "(tu)", &thread, &priority);
            const sched_param parameter{int(priority)};
            // Changes the thread that asked, by its id, while that thread waits for the reply. If
            // the kernel refuses, the answer is the same denial that a refusing offer gives.
            if (::sched_setscheduler(pid_t(thread), SCHED_RR | SCHED_RESET_ON_FORK, &parameter) ==
                0) {
                g_dbus_method_invocation_return_value(invocation, nullptr);
            } else {
                g_dbus_method_invocation_return_dbus_error(
                    invocation, "org.freedesktop.DBus.Error.AccessDenied", "not allowed");
            }
        } else {
            // Reports success while changing nothing. Nice-level requests end here, and so do
            // real-time ones when scheduling is pretended, so those tests check the grant, the
            // calls and the log, not the thread's actual policy.
            g_dbus_method_invocation_return_value(invocation, nullptr);
        }
    };
}

// Turns the calls after the first `first` into text, with the thread id replaced by T so that it
// can be compared with fixed strings: for thread 4242, "(uint64 4242, uint32 1)" becomes "(uint64
// T, uint32 1)".
std::vector<std::string> callsSince(peers::BusServiceStandIn& service, std::size_t first,
                                    pid_t thread) {
    std::vector<std::string> texts;
    const auto calls = service.calls();
    for (std::size_t i = first; i < calls.size(); ++i) {
        std::string text = calls[i].method + calls[i].arguments;
        const std::string id = std::to_string(thread);
        if (const auto at = text.find(id); at != std::string::npos)
            text.replace(at, id.size(), "T");
        texts.push_back(text);
    }
    return texts;
}

// The hard limit; the soft one, which warns first, is half of it.
rlim_t realtimeCpuTimeLimit() {
    // For a hard limit of 200000 the soft limit must be 100000, which leaves the second half of
    // the budget for reacting to the warning signal.
    rlimit limit{};
    ::getrlimit(RLIMIT_RTTIME, &limit);
    EXPECT_EQ(limit.rlim_cur, limit.rlim_max / 2);
    return limit.rlim_max;
}

// Where RealtimeKit offers real-time scheduling, the process's CPU-time budget is set within what
// it allows first (a hard limit is only ever lowered), then round-robin is asked for; a refusal
// or no real-time priority on offer falls back to the nice level. The cases run in order: each
// starts with the limit the one before left.
TEST(ThreadPriorityTest, RealtimeKitGivesRoundRobinWithinItsBudget) {
    using Aim = ThreadPriority::Aim;
    const std::string highest = "Get('org.freedesktop.RealtimeKit1', 'MaxRealtimePriority')";
    const std::string budget = "Get('org.freedesktop.RealtimeKit1', 'RTTimeUSecMax')";
    const std::string realtime = "MakeThreadRealtime(uint64 T, uint32 1)";
    const std::string nice = "MakeThreadHighPriority(uint64 T, -10)";
    const char* roundRobinLog =
        " runs round-robin at priority 1 (RealtimeKit) with a budget of 200000 microseconds "
        "between waits\n";
    struct Case {
        const char* label;
        Aim aim;
        Offer offer;
        Grant grant;
        std::vector<std::string> calls;
        rlim_t limit;
        std::string log;
    };
    // The second offer of 900000 leaves the limit at 200000. The third lowers it to 150000 before
    // being refused, and it stays there. The fourth offers priority 0, so the budget is not even
    // read and its 100000 has no effect. The fifth aims for a nice level alone and reads neither
    // property.
    const Case cases[] = {
        {"quelvo.kit-rt",
         Aim::realtime,
         {20, 200000, true},
         Grant::realtimeKitRoundRobin,
         {highest, budget, realtime},
         200000,
         roundRobinLog},
        {"quelvo.kit-wide",
         Aim::realtime,
         {20, 900000, true},
         Grant::realtimeKitRoundRobin,
         {highest, budget, realtime},
         200000,
         roundRobinLog},
        {"quelvo.kit-refuses",
         Aim::realtime,
         {20, 150000, false},
         Grant::realtimeKit,
         {highest, budget, realtime, nice},
         150000,
         " runs at nice level -10 (RealtimeKit)\n"},
        {"quelvo.kit-no-rt",
         Aim::realtime,
         {0, 100000, true},
         Grant::realtimeKit,
         {highest, nice},
         150000,
         " runs at nice level -10 (RealtimeKit)\n"},
        {"quelvo.kit-nice",
         Aim::niceLevel,
         {20, 100000, true},
         Grant::realtimeKit,
         {nice},
         150000,
         " runs at nice level -10 (RealtimeKit)\n"},
    };
    PrivateMessageBus bus(PrivateMessageBus::ServiceActivation::never);
    std::mutex mutex;
    Offer offer;
    // Declared after the mutex and the offer, so it is destroyed before them and its answer never
    // refers to dead objects.
    peers::BusServiceStandIn service(bus.address(), "org.freedesktop.RealtimeKit1",
                                     "/org/freedesktop/RealtimeKit1", realtimeKitWithBudget,
                                     answerWith(offer, mutex));
    ASSERT_TRUE(service.serving());
    rlimit unlimited{};
    ASSERT_EQ(::getrlimit(RLIMIT_RTTIME, &unlimited), 0);
    // The largest budget offered below must fit under the hard limit at the start; otherwise the
    // expected limits would not follow from the cases alone. An unlimited value is the largest
    // rlim_t and passes.
    ASSERT_GE(unlimited.rlim_max, rlim_t(900000)) << "the test starts with room for the budget";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        {
            std::lock_guard lock(mutex);
            offer = c.offer;
        }
        // The service keeps its calls across cases, so the count so far marks where this case's
        // own calls begin.
        const std::size_t first = service.calls().size();
        const Raised raised = raiseOnANewThread(c.label, bus.address(), Capability::kept, c.aim);
        EXPECT_EQ(raised.grant, c.grant);
        EXPECT_EQ(callsSince(service, first, raised.thread), c.calls);
        EXPECT_EQ(realtimeCpuTimeLimit(), c.limit);
        // A label differs in each case because an outcome is logged once per label; a repeated one
        // could leave the log empty.
        EXPECT_EQ(raised.log, c.label + c.log);
    }
}

// A real-time thread that never waits is made ordinary work at half its budget, before the
// kernel kills the whole program at the full budget.
TEST(ThreadPriorityTest, ARealTimeThreadThatNeverWaitsRunsAsOrdinaryWorkBeforeItsBudgetEnds) {
    PrivateMessageBus bus(PrivateMessageBus::ServiceActivation::never);
    std::mutex mutex;
    const Offer offer{20, 200000, true};
    peers::BusServiceStandIn service(bus.address(), "org.freedesktop.RealtimeKit1",
                                     "/org/freedesktop/RealtimeKit1", realtimeKitWithBudget,
                                     answerWith(offer, mutex, Scheduling::real));
    ASSERT_TRUE(service.serving());
    Grant grant = Grant::unchanged;
    int policyAfter = -1;
    testing::internal::CaptureStderr();
    std::thread([&] {
        // The thread is raised here directly, not through the helper, because it has to stay alive
        // and keep spinning after the grant.
        grant = ThreadPriority::raiseThisThread("quelvo.spinning", ThreadPriority::Aim::realtime,
                                                bus.address());
        // The skip is issued after the join, since GTEST_SKIP here would leave the lambda alone;
        // by then the captured error output has been collected too.
        if (grant != Grant::realtimeKitRoundRobin) return;
        // Spins without a system call that waits; bounded, so that a fault fails instead of
        // hanging (the kernel's own limit ends it far sooner either way).
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while ((::sched_getscheduler(0) & ~SCHED_RESET_ON_FORK) == SCHED_RR &&
               std::chrono::steady_clock::now() < end) {
        }
        // Holds SCHED_OTHER if the thread was made ordinary, or still SCHED_RR if the loop ran
        // into its time bound, which then fails the check below.
        policyAfter = ::sched_getscheduler(0) & ~SCHED_RESET_ON_FORK;
    }).join();
    const std::string log = testing::internal::GetCapturedStderr();
    if (grant != Grant::realtimeKitRoundRobin) {
        GTEST_SKIP() << "this process may not schedule a thread round-robin";
    }
    EXPECT_EQ(policyAfter, SCHED_OTHER);
    EXPECT_NE(log.find("a real-time thread ran past half its CPU-time budget without a wait: the "
                       "real-time threads run as ordinary work again\n"),
              std::string::npos)
        << log;
}

// With nobody answering for RealtimeKit, CAP_SYS_NICE or else the user's limits decide what the
// thread gets. Cases this machine's hard limits or capabilities cannot set up are reported.
TEST(ThreadPriorityTest, WithoutRealtimeKitTakesWhatTheLimitsAllow) {
    struct Case {
        const char* label;
        Capability capability;
        rlim_t niceLimit;
        rlim_t realtimeLimit;
        Grant grant;
        int niceLevel;
        int policy;
        const char* log;
    };
    // The kernel lets a nice level go down to 20 minus the limit: 30 allows -10, and 25 allows no
    // better than -5. The first case has both limits at 0 and gets -10 through the capability. A
    // real-time limit of 1 permits round-robin at priority 1 with the nice level left at 0.
    const Case cases[] = {
        {"quelvo.capable", Capability::kept, 0, 0, Grant::niceLevel, -10, SCHED_OTHER,
         "quelvo.capable runs at nice level -10 (setpriority)\n"},
        {"quelvo.roomy", Capability::dropped, 30, 0, Grant::niceLevel, -10, SCHED_OTHER,
         "quelvo.roomy runs at nice level -10 (setpriority)\n"},
        {"quelvo.tight", Capability::dropped, 25, 0, Grant::niceLevel, -5, SCHED_OTHER,
         "quelvo.tight runs at nice level -5 (setpriority)\n"},
        {"quelvo.rt", Capability::dropped, 0, 1, Grant::roundRobin, 0, SCHED_RR,
         "quelvo.rt runs round-robin at priority 1 (sched_setscheduler)\n"},
        {"quelvo.plain", Capability::dropped, 0, 0, Grant::unchanged, 0, SCHED_OTHER,
         "quelvo.plain runs at ordinary priority, nice level 0: neither RealtimeKit nor this "
         "user's limits allow more\n"},
    };
    // No service is registered on this bus, so a request to RealtimeKit finds no one and the
    // thread has to be raised by other means.
    PrivateMessageBus bus(PrivateMessageBus::ServiceActivation::never);
    // The cases start from ordinary work, whatever level the suite was started at.
    if (::getpriority(PRIO_PROCESS, 0) != 0 && ::setpriority(PRIO_PROCESS, 0, 0) != 0) {
        GTEST_SKIP() << "needs nice level 0, and this user may not return to it";
    }
    // Cases that cannot be set up are collected and reported after the loop, because skipping at
    // once would end the test and lose the remaining ones.
    std::string notTried;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Limits apply to the whole process, so they reach the thread started below. Both guards
        // end with the iteration, also on `continue`, and the next case starts from the saved
        // values.
        const SoftLimit nice(RLIMIT_NICE, c.niceLimit);
        const SoftLimit realtime(RLIMIT_RTPRIO, c.realtimeLimit);
        if (!nice.applied() || !realtime.applied() ||
            (c.capability == Capability::kept && !niceCapability())) {
            notTried += std::string(" ") + c.label;
            continue;
        }
        const Raised raised = raiseOnANewThread(c.label, bus.address(), c.capability);
        EXPECT_EQ(raised.grant, c.grant);
        EXPECT_EQ(raised.niceLevel, c.niceLevel);
        EXPECT_EQ(raised.policy, c.policy);
        EXPECT_EQ(raised.log, c.log);
    }
    if (!notTried.empty()) {
        GTEST_SKIP() << "this user's hard limits or capabilities cannot set up:" << notTried;
    }
}

TEST(ThreadPriorityTest, LogsEachOutcomeOncePerLabel) {
    PrivateMessageBus bus(PrivateMessageBus::ServiceActivation::never);
    // Zero is within any hard limit, so setting it cannot fail for want of room. With the
    // capability dropped by default, these limits leave no way to raise the thread.
    const SoftLimit nice(RLIMIT_NICE, 0);
    const SoftLimit realtime(RLIMIT_RTPRIO, 0);
    ASSERT_TRUE(nice.applied() && realtime.applied());
    // What was already logged is remembered between calls, so this label must not be used by
    // another test, or the first log could be empty.
    EXPECT_NE(raiseOnANewThread("quelvo.again", bus.address()).log, "");
    const Raised second = raiseOnANewThread("quelvo.again", bus.address());
    // The second call still makes its attempt and reports the same grant; the log line is what is
    // left out.
    EXPECT_EQ(second.grant, Grant::unchanged);
    EXPECT_EQ(second.log, "");
}

// Background writers go behind ordinary work, never ahead of where they already were, and take
// only their own thread there.
TEST(ThreadPriorityTest, LoweringPutsOnlyTheCallingThreadBehindOrdinaryWork) {
    struct Case {
        int startLevel;
        int loweredLevel;
    };
    // Threads starting at 0 or 5 must move to the background level and one already there must
    // stay. The thread at 15 is further back than that and must not be pulled forward.
    const Case cases[] = {
        {0, ThreadPriority::backgroundNiceLevel},
        {5, ThreadPriority::backgroundNiceLevel},
        {ThreadPriority::backgroundNiceLevel, ThreadPriority::backgroundNiceLevel},
        {15, 15}};
    const int callerLevel = ::getpriority(PRIO_PROCESS, id_t(::gettid()));
    std::string notTried;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.startLevel);
        bool started = false;
        int lowered = 0;
        std::thread([&] {
            const id_t thread = id_t(::gettid());
            // Going to a lower nice level than the inherited one needs permission: a suite started
            // at 10 may be refused a thread at 0. Such a case is noted and not judged, since its
            // starting point was never reached.
            started = ::setpriority(PRIO_PROCESS, thread, c.startLevel) == 0;
            ThreadPriority::lowerThisThread();
            lowered = ::getpriority(PRIO_PROCESS, thread);
        }).join();
        if (!started) {
            notTried += " " + std::to_string(c.startLevel);
            continue;
        }
        EXPECT_EQ(lowered, c.loweredLevel);
    }
    // The caller was at this level before the threads ran; a change here would mean that lowering
    // had reached beyond the thread that asked for it.
    EXPECT_EQ(::getpriority(PRIO_PROCESS, id_t(::gettid())), callerLevel);
    if (!notTried.empty()) GTEST_SKIP() << "this user may not start a thread at:" << notTried;
}

}  // namespace
}  // namespace quelvo
