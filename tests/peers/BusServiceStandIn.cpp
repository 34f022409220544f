#include "peers/BusServiceStandIn.hpp"

#include <utility>

namespace quelvo::peers {
namespace {

void answer(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
            GVariant* parameters, GDBusMethodInvocation* invocation, gpointer service) {
    static_cast<BusServiceStandIn*>(service)->take(method, parameters, invocation);
}

}  // namespace

BusServiceStandIn::BusServiceStandIn(std::string busAddress, std::string name,
                                     std::string objectPath, std::string introspection,
                                     Answer answer)
    : busAddress_(std::move(busAddress)),
      name_(std::move(name)),
      objectPath_(std::move(objectPath)),
      introspection_(std::move(introspection)),
      answer_(std::move(answer)),
      thread_([this] { run(); }) {
    // The thread reports either outcome, so a bus or name that cannot be had ends the wait too; it
    // shows in serving(), not as an exception.
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return state_ != State::starting; });
}

// The loop may not run yet: a quit queued on its context ends it whenever it starts.
BusServiceStandIn::~BusServiceStandIn() {
    // Read without the lock: run sets loop_ before it changes state_ under the mutex, and the
    // constructor waited for that change. Null means that run failed and ends by itself.
    if (loop_) {
        GSource* quit = g_idle_source_new();
        g_source_set_callback(
            quit,
            [](gpointer loop) {
                g_main_loop_quit(static_cast<GMainLoop*>(loop));
                return G_SOURCE_REMOVE;
            },
            loop_, nullptr);
        g_source_attach(quit, g_main_loop_get_context(static_cast<GMainLoop*>(loop_)));
        g_source_unref(quit);
    }
    thread_.join();
}

bool BusServiceStandIn::serving() {
    std::lock_guard lock(mutex_);
    return state_ == State::serving;
}

std::vector<BusServiceStandIn::Call> BusServiceStandIn::calls() {
    std::lock_guard lock(mutex_);
    return calls_;
}

bool BusServiceStandIn::waitForCall(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    // Counts every call since the start, so it returns true at once if one was answered earlier.
    return changed_.wait_for(lock, timeout, [this] { return answered_ > 0; });
}

// Written down before the answer leaves, so that a client holding the answer sees its call;
// counted as answered after it, so that a test that waited for it sees what the answer did.
void BusServiceStandIn::take(const gchar* method, GVariant* arguments,
                             GDBusMethodInvocation* invocation) {
    // TRUE adds type annotations, as in ('a', uint32 4).
    gchar* text = g_variant_print(arguments, TRUE);
    {
        std::lock_guard lock(mutex_);
        calls_.push_back({method, text});
    }
    g_free(text);
    // The mutex is free here, so an answer may use calls() without a deadlock.
    if (answer_) {
        answer_(arguments, invocation);
    } else {
        // A null value is sent as an empty tuple, which fits only methods without results.
        g_dbus_method_invocation_return_value(invocation, nullptr);
    }
    {
        std::lock_guard lock(mutex_);
        ++answered_;
    }
    changed_.notify_all();
}

// The object first, then the name, so that no call finds the name without the object.
bool BusServiceStandIn::publish(void* connection, void* node) {
    static const GDBusInterfaceVTable vtable{&answer, nullptr, nullptr, {}};
    auto* bus = static_cast<GDBusConnection*>(connection);
    // Only the first interface of the XML is exported. Its calls are dispatched on the context
    // that is the thread's default at this moment.
    if (g_dbus_connection_register_object(bus, objectPath_.c_str(),
                                          static_cast<GDBusNodeInfo*>(node)->interfaces[0], &vtable,
                                          this, nullptr, nullptr) == 0) {
        return false;
    }
    GVariant* owned = g_dbus_connection_call_sync(
        bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
        g_variant_new("(su)", name_.c_str(), 4u), G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE,
        2000, nullptr, nullptr);
    if (!owned) return false;
    guint32 reply = 0;
    g_variant_get(owned, "(u)", &reply);
    g_variant_unref(owned);
    return reply == 1;  // the primary owner
}

void BusServiceStandIn::run() {
    GMainContext* context = g_main_context_new();
    // Pushed before the connection is made and the object registered, so that calls arrive on this
    // thread's loop.
    g_main_context_push_thread_default(context);
    GDBusConnection* connection = g_dbus_connection_new_for_address_sync(
        busAddress_.c_str(),
        GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                             G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(introspection_.c_str(), nullptr);
    const bool ready = connection && node && publish(connection, node);
    if (ready) loop_ = g_main_loop_new(context, FALSE);
    {
        std::lock_guard lock(mutex_);
        // A call that comes in before the loop runs waits on the context.
        state_ = ready ? State::serving : State::failed;
    }
    changed_.notify_all();
    if (loop_) {
        g_main_loop_run(static_cast<GMainLoop*>(loop_));
        g_main_loop_unref(static_cast<GMainLoop*>(loop_));
    }
    // Closing the connection makes the bus release the name.
    if (connection) {
        g_dbus_connection_close_sync(connection, nullptr, nullptr);
        g_object_unref(connection);
    }
    if (node) g_dbus_node_info_unref(node);
    g_main_context_pop_thread_default(context);
    g_main_context_unref(context);
}

}  // namespace quelvo::peers
