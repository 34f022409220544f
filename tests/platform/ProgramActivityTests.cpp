#include <fcntl.h>
#include <gio/gio.h>
#include <gio/gunixfdlist.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <mutex>
#include <string>
#include <vector>

#include "peers/BusServiceStandIn.hpp"
#include "peers/PrivateMessageBus.hpp"
#include "platform/ProgramActivity.hpp"

namespace quelvo {
namespace {

constexpr const char* logindManager =
    "<node><interface name='org.freedesktop.login1.Manager'>"
    "<method name='Inhibit'><arg type='s' direction='in'/><arg type='s' direction='in'/>"
    "<arg type='s' direction='in'/><arg type='s' direction='in'/>"
    "<arg type='h' direction='out'/></method></interface></node>";

// Stands in for logind's Manager on a private bus: each Inhibit call gets the write
// end of a fresh pipe, and the test keeps the read end to see when the inhibitor is closed.
class FakeLogind {
  public:
    explicit FakeLogind(const std::string& address)
        : service_(address, "org.freedesktop.login1", "/org/freedesktop/login1", logindManager,
                   [this](GVariant*, GDBusMethodInvocation* invocation) { inhibit(invocation); }) {}

    ~FakeLogind() {
        for (int end : readEnds_) ::close(end);
    }

    peers::BusServiceStandIn& service() { return service_; }
    int lastReadEnd() {
        std::lock_guard lock(mutex_);
        return readEnds_.empty() ? -1 : readEnds_.back();
    }

  private:
    void inhibit(GDBusMethodInvocation* invocation) {
        int ends[2];
        if (::pipe2(ends, O_NONBLOCK | O_CLOEXEC) != 0) std::abort();
        GUnixFDList* descriptors = g_unix_fd_list_new();
        const gint index = g_unix_fd_list_append(descriptors, ends[1], nullptr);
        ::close(ends[1]);
        {
            std::lock_guard lock(mutex_);
            readEnds_.push_back(ends[0]);
        }
        g_dbus_method_invocation_return_value_with_unix_fd_list(
            invocation, g_variant_new("(h)", index), descriptors);
        g_object_unref(descriptors);
    }

    std::mutex mutex_;
    std::vector<int> readEnds_;
    // Last, so that it stops answering before the pipes go.
    peers::BusServiceStandIn service_;
};

TEST(ProgramActivityTest, HoldsTheInhibitorUntilDestroyed) {
    peers::PrivateMessageBus bus;
    FakeLogind logind(bus.address());
    ASSERT_TRUE(logind.service().serving());
    auto activity = ProgramActivity::begin(ProgramActivity::reason, bus.address());
    ASSERT_TRUE(activity->holdsInhibitor());
    const auto calls = logind.service().calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].arguments,
              "('idle:sleep', 'Zorvanta Quelvo', 'Zorvanta Quelvo live audio and video program', "
              "'block')");
    char byte;
    EXPECT_EQ(::read(logind.lastReadEnd(), &byte, 1), -1) << "the inhibitor is still open";
    activity.reset();
    // End of file once every copy of the write end is closed; the bus may drop its copy a
    // moment after delivering the reply, hence the bounded wait.
    pollfd ready{logind.lastReadEnd(), POLLIN, 0};
    ASSERT_EQ(::poll(&ready, 1, 2000), 1);
    EXPECT_EQ(::read(logind.lastReadEnd(), &byte, 1), 0) << "closed: the inhibitor is released";
}

// Gone before or after logind's answer arrives, the activity leaves no inhibitor behind.
TEST(ProgramActivityTest, ReleasesABackgroundInhibitorWhenDestroyed) {
    peers::PrivateMessageBus bus;
    FakeLogind logind(bus.address());
    ASSERT_TRUE(logind.service().serving());
    auto activity = ProgramActivity::beginInBackground(ProgramActivity::reason, bus.address());
    ASSERT_TRUE(logind.service().waitForCall());
    EXPECT_EQ(logind.service().calls().size(), 1u);
    activity.reset();
    pollfd ready{logind.lastReadEnd(), POLLIN, 0};
    ASSERT_EQ(::poll(&ready, 1, 2000), 1);
    char byte;
    EXPECT_EQ(::read(logind.lastReadEnd(), &byte, 1), 0) << "closed: the inhibitor is released";
}

TEST(ProgramActivityTest, HoldsNothingWhereLogindIsAbsent) {
    // A bus without logind, and (in the test session) no system bus.
    peers::PrivateMessageBus bus;
    EXPECT_FALSE(ProgramActivity::begin(ProgramActivity::reason, bus.address())->holdsInhibitor());
    auto onSystem = ProgramActivity::begin();
    ASSERT_TRUE(onSystem);
    EXPECT_FALSE(ProgramActivity().holdsInhibitor());
}

}  // namespace
}  // namespace quelvo
