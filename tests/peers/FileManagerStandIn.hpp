#pragma once

#include <gio/gio.h>

#include <string>
#include <vector>

namespace quelvo::peers {

// Plays the desktop's file manager on a test's own bus: owns org.freedesktop.FileManager1 and
// writes down the addresses each ShowItems call asks it to show. Answers on the thread's GLib
// main context, which the test iterates.
class FileManagerStandIn {
  public:
    // Returns once the name is owned.
    explicit FileManagerStandIn(const std::string& busAddress);
    ~FileManagerStandIn();
    FileManagerStandIn(const FileManagerStandIn&) = delete;
    FileManagerStandIn& operator=(const FileManagerStandIn&) = delete;

    // The addresses of every call, in order.
    const std::vector<std::string>& shown() const { return shown_; }

  private:
    static void onCall(GDBusConnection*, const char*, const char*, const char*, const char* method,
                       GVariant* parameters, GDBusMethodInvocation* invocation, gpointer self);

    GDBusConnection* connection_ = nullptr;
    guint registration_ = 0;
    guint ownership_ = 0;
    bool settled_ = false;
    std::vector<std::string> shown_;
};

// Runs the thread's default GLib main context until `done` holds, for at most ten seconds of
// real time; true when it came to hold.
template <typename Done>
bool iterateMainContextUntil(Done done) {
    bool expired = false;
    const guint timeout = g_timeout_add_seconds(
        10,
        [](gpointer flag) {
            *static_cast<bool*>(flag) = true;
            return G_SOURCE_REMOVE;
        },
        &expired);
    while (!done() && !expired) g_main_context_iteration(nullptr, TRUE);
    if (!expired) g_source_remove(timeout);
    return done();
}

}  // namespace quelvo::peers
