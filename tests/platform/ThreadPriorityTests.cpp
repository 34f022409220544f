#include "platform/ThreadPriority.hpp"

#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <thread>

#include "peers/BusServiceStandIn.hpp"
#include "peers/PrivateMessageBus.hpp"

namespace quelvo {
namespace {

using Grant = ThreadPriority::Grant;
using peers::PrivateMessageBus;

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
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2]{};
    if (::syscall(SYS_capget, &header, data) != 0) return false;
    const std::uint32_t bit = 1u << (CAP_SYS_NICE % 32);
    if (change == Capability::dropped) {
        data[CAP_SYS_NICE / 32].effective &= ~bit;
        if (::syscall(SYS_capset, &header, data) != 0) return true;
    }
    return (data[CAP_SYS_NICE / 32].effective & bit) != 0;
}

Raised raiseOnANewThread(const std::string& label, const std::string& busAddress,
                         Capability capability = Capability::dropped) {
    Raised raised;
    testing::internal::CaptureStderr();
    std::thread([&] {
        if (capability == Capability::dropped) {
            ASSERT_FALSE(niceCapability(capability));
        }
        raised.thread = ::gettid();
        raised.grant = ThreadPriority::raiseThisThread(label, busAddress);
        raised.niceLevel = ::getpriority(PRIO_PROCESS, id_t(raised.thread));
        raised.policy = ::sched_getscheduler(0) & ~SCHED_RESET_ON_FORK;
    }).join();
    raised.log = testing::internal::GetCapturedStderr();
    return raised;
}

// Sets the soft limit for the test and puts it back after; false where the hard limit is lower.
class SoftLimit {
  public:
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
    EXPECT_EQ(calls[0].arguments, "(uint64 " + std::to_string(raised.thread) + ", -10)");
    EXPECT_EQ(raised.log, "quelvo.kit runs at nice level -10 (RealtimeKit)\n");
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
    PrivateMessageBus bus(PrivateMessageBus::ServiceActivation::never);
    ASSERT_EQ(::getpriority(PRIO_PROCESS, 0), 0) << "the test starts at nice level 0";
    std::string notTried;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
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
    const SoftLimit nice(RLIMIT_NICE, 0);
    const SoftLimit realtime(RLIMIT_RTPRIO, 0);
    ASSERT_TRUE(nice.applied() && realtime.applied());
    EXPECT_NE(raiseOnANewThread("quelvo.again", bus.address()).log, "");
    const Raised second = raiseOnANewThread("quelvo.again", bus.address());
    EXPECT_EQ(second.grant, Grant::unchanged);
    EXPECT_EQ(second.log, "");
}

}  // namespace
}  // namespace quelvo
