#include <fcntl.h>
#include <gio/gio.h>
#include <gio/gunixfdlist.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "peers/PrivateMessageBus.hpp"
#include "platform/ProgramActivity.hpp"

namespace quelvo {
namespace {

// Stands in for logind's Manager on a private bus: each Inhibit call gets the write
// end of a fresh pipe, and the test keeps the read end to see when the inhibitor is closed.
class FakeLogind {
  public:
    using Call = std::array<std::string, 4>;

    explicit FakeLogind(std::string address)
        : address_(std::move(address)), thread_([this] { run(); }) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return state_ != State::starting; });
    }

    ~FakeLogind() {
        if (loop_) g_main_loop_quit(loop_);
        thread_.join();
        for (int end : readEnds_) ::close(end);
    }

    bool serving() {
        std::lock_guard lock(mutex_);
        return state_ == State::serving;
    }
    std::vector<Call> calls() {
        std::lock_guard lock(mutex_);
        return calls_;
    }
    // Bounded: a client that never calls fails the test instead of hanging it.
    bool waitForCall() {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(5), [this] { return !calls_.empty(); });
    }
    int lastReadEnd() {
        std::lock_guard lock(mutex_);
        return readEnds_.empty() ? -1 : readEnds_.back();
    }

  private:
    enum class State { starting, serving, failed };

    static constexpr const char* introspection =
        "<node><interface name='org.freedesktop.login1.Manager'>"
        "<method name='Inhibit'><arg type='s' direction='in'/><arg type='s' direction='in'/>"
        "<arg type='s' direction='in'/><arg type='s' direction='in'/>"
        "<arg type='h' direction='out'/></method></interface></node>";

    static void inhibit(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                        GVariant* parameters, GDBusMethodInvocation* invocation, gpointer self) {
        auto& fake = *static_cast<FakeLogind*>(self);
        const gchar *what, *who, *why, *mode;
        g_variant_get(parameters, "(&s&s&s&s)", &what, &who, &why, &mode);
        int ends[2];
        if (::pipe2(ends, O_NONBLOCK | O_CLOEXEC) != 0) std::abort();
        GUnixFDList* descriptors = g_unix_fd_list_new();
        const gint index = g_unix_fd_list_append(descriptors, ends[1], nullptr);
        ::close(ends[1]);
        {
            std::lock_guard lock(fake.mutex_);
            fake.calls_.push_back({what, who, why, mode});
            fake.readEnds_.push_back(ends[0]);
        }
        fake.changed_.notify_all();
        g_dbus_method_invocation_return_value_with_unix_fd_list(
            invocation, g_variant_new("(h)", index), descriptors);
        g_object_unref(descriptors);
    }

    void run() {
        GMainContext* context = g_main_context_new();
        g_main_context_push_thread_default(context);
        GDBusConnection* connection = nullptr;
        GDBusNodeInfo* node = nullptr;
        bool ready = false;
        connection = g_dbus_connection_new_for_address_sync(
            address_.c_str(),
            GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                 G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, nullptr);
        if (connection) {
            static const GDBusInterfaceVTable vtable{&FakeLogind::inhibit, nullptr, nullptr, {}};
            node = g_dbus_node_info_new_for_xml(introspection, nullptr);
            const guint registration = g_dbus_connection_register_object(
                connection, "/org/freedesktop/login1", node->interfaces[0], &vtable, this, nullptr,
                nullptr);
            GVariant* owned = g_dbus_connection_call_sync(
                connection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                "RequestName", g_variant_new("(su)", "org.freedesktop.login1", 4u),
                G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, nullptr);
            if (registration > 0 && owned) {
                guint32 reply = 0;
                g_variant_get(owned, "(u)", &reply);
                ready = reply == 1;  // primary owner
            }
            if (owned) g_variant_unref(owned);
        }
        if (ready) loop_ = g_main_loop_new(context, FALSE);
        {
            std::lock_guard lock(mutex_);
            state_ = ready ? State::serving : State::failed;
        }
        changed_.notify_all();
        if (loop_) {
            g_main_loop_run(loop_);
            g_main_loop_unref(loop_);
        }
        if (connection) {
            g_dbus_connection_close_sync(connection, nullptr, nullptr);
            g_object_unref(connection);
        }
        if (node) g_dbus_node_info_unref(node);
        g_main_context_pop_thread_default(context);
        g_main_context_unref(context);
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    State state_ = State::starting;
    std::vector<Call> calls_;
    std::vector<int> readEnds_;
    GMainLoop* loop_ = nullptr;
    std::string address_;
    std::thread thread_;
};

TEST(ProgramActivityTest, HoldsTheInhibitorUntilDestroyed) {
    peers::PrivateMessageBus bus;
    FakeLogind logind(bus.address());
    ASSERT_TRUE(logind.serving());
    auto activity = ProgramActivity::begin(ProgramActivity::reason, bus.address());
    ASSERT_TRUE(activity->holdsInhibitor());
    EXPECT_EQ(
        logind.calls(),
        (std::vector<FakeLogind::Call>{{"idle:sleep", "Zorvanta Quelvo",
                                        "Zorvanta Quelvo live audio and video program", "block"}}));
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
    ASSERT_TRUE(logind.serving());
    auto activity = ProgramActivity::beginInBackground(ProgramActivity::reason, bus.address());
    ASSERT_TRUE(logind.waitForCall());
    EXPECT_EQ(logind.calls().size(), 1u);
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
