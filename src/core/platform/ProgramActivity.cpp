/*
 * Asks logind over the system bus to block idling and sleeping, and keeps the block in force by
 * holding the returned descriptor open; closing it ends the block. The descriptor lives in a State
 * held by shared_ptr, so a background request can finish after its ProgramActivity is gone.
 * adopt() and release() may come in either order, and the mutex with the released flag sees to it
 * that a late descriptor is closed instead of kept.
 */
#include "platform/ProgramActivity.hpp"

#include <gio/gio.h>
#include <gio/gunixfdlist.h>
#include <unistd.h>

#include <mutex>
#include <thread>

#include "platform/MessageBus.hpp"

namespace quelvo {

namespace {
constexpr int callTimeoutMilliseconds = 2000;

// The inhibitor's descriptor, or -1.
int inhibit(const std::string& why, const std::string& busAddress) {
    GDBusConnection* bus = connectToMessageBus(G_BUS_TYPE_SYSTEM, busAddress);
    if (!bus) return -1;
    GUnixFDList* descriptors = nullptr;
    GVariant* reply = g_dbus_connection_call_with_unix_fd_list_sync(
        bus, "org.freedesktop.login1", "/org/freedesktop/login1", "org.freedesktop.login1.Manager",
        "Inhibit", g_variant_new("(ssss)", "idle:sleep", "Zorvanta Quelvo", why.c_str(), "block"),
        G_VARIANT_TYPE("(h)"), G_DBUS_CALL_FLAGS_NO_AUTO_START, callTimeoutMilliseconds, nullptr,
        &descriptors, nullptr, nullptr);
    int inhibitor = -1;
    if (reply && descriptors) {
        gint32 index = -1;
        g_variant_get(reply, "(h)", &index);
        // The reply carries an index into the descriptor list, not a descriptor. The list hands
        // out a duplicate, which stays open after the list is released below and belongs to the
        // caller.
        inhibitor = g_unix_fd_list_get(descriptors, index, nullptr);
    }
    if (reply) g_variant_unref(reply);
    if (descriptors) g_object_unref(descriptors);
    g_object_unref(bus);
    return inhibitor;
}

}  // namespace

// Shared with the thread that asks logind, which may answer after the activity is gone.
struct ProgramActivity::State {
    std::mutex mutex;
    int inhibitor = -1;
    bool released = false;

    // Takes ownership of the descriptor; -1 stands for a failed request and leaves nothing to
    // close.
    void adopt(int descriptor) {
        std::lock_guard lock(mutex);
        if (released) {
            if (descriptor >= 0) ::close(descriptor);
        } else {
            inhibitor = descriptor;
        }
    }

    void release() {
        std::lock_guard lock(mutex);
        released = true;
        if (inhibitor >= 0) ::close(inhibitor);
        inhibitor = -1;
    }
};

std::unique_ptr<ProgramActivity> ProgramActivity::begin(const std::string& why,
                                                        const std::string& busAddress) {
    return std::make_unique<ProgramActivity>(inhibit(why, busAddress));
}

std::unique_ptr<ProgramActivity> ProgramActivity::beginInBackground(const std::string& why,
                                                                    const std::string& busAddress) {
    auto activity = std::make_unique<ProgramActivity>();
    // Captures the state and copies of the strings, not the activity, since the detached thread
    // may outlive both the activity and the caller's arguments.
    std::thread([state = activity->state_, why, busAddress] {
        state->adopt(inhibit(why, busAddress));
    }).detach();
    return activity;
}

ProgramActivity::ProgramActivity(int inhibitor) : state_(std::make_shared<State>()) {
    state_->inhibitor = inhibitor;
}

ProgramActivity::~ProgramActivity() {
    state_->release();
}

bool ProgramActivity::holdsInhibitor() const {
    std::lock_guard lock(state_->mutex);
    return state_->inhibitor >= 0;
}

}  // namespace quelvo
