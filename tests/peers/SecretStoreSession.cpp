/*
 * Gives tests a secret service on the session bus, either the one already there or a private bus
 * with its own gnome-keyring. The constructor probes the current bus over a separate connection
 * and, when it needs its own, waits for the keyring to be ready before it redirects
 * DBUS_SESSION_BUS_ADDRESS. The probes go to an explicit address, while locking and unlocking go
 * through GLib's shared session bus and so depend on that variable at the first connection. The
 * destructor puts the variable back only if a private bus was started.
 */
#include "peers/SecretStoreSession.hpp"

#include <gio/gio.h>
#include <stdlib.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

namespace quelvo::peers {
namespace {

using namespace std::chrono_literals;

constexpr auto kStartTimeout = 10s;
constexpr const char* kSecrets = "org.freedesktop.secrets";
constexpr const char* kServicePath = "/org/freedesktop/secrets";
constexpr const char* kServiceInterface = "org.freedesktop.Secret.Service";

struct GObjectRelease {
    void operator()(gpointer object) const { g_object_unref(object); }
};
using ConnectionPtr = std::unique_ptr<GDBusConnection, GObjectRelease>;

struct VariantRelease {
    void operator()(GVariant* variant) const { g_variant_unref(variant); }
};
using VariantPtr = std::unique_ptr<GVariant, VariantRelease>;

// A connection of our own to the bus at `address`, so that probing a bus never becomes the
// process's shared session bus.
ConnectionPtr connectTo(const std::string& address) {
    // No error is collected: a null connection is all the caller needs to treat the bus as not
    // ready.
    return ConnectionPtr(g_dbus_connection_new_for_address_sync(
        address.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr));
}

// Calls a method and gives its reply, or none when the call fails.
VariantPtr call(GDBusConnection* connection, const char* destination, const char* path,
                const char* interface, const char* method, GVariant* arguments,
                const char* replyType) {
    // A floating `arguments` is consumed by the call, so callers build it inline and never release
    // it. A reply of another type than `replyType` counts as a failure. NO_AUTO_START keeps a mere
    // probe from launching the service it looks for.
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_sync(
        connection, destination, path, interface, method, arguments, G_VARIANT_TYPE(replyType),
        G_DBUS_CALL_FLAGS_NO_AUTO_START, 5000, nullptr, &error);
    if (error) g_error_free(error);
    return VariantPtr(reply);
}

// Gives an empty text both when the call fails and when no keyring has the default alias, which
// the service reports as the path "/".
std::string defaultKeyringPath(GDBusConnection* connection) {
    VariantPtr reply = call(connection, kSecrets, kServicePath, kServiceInterface, "ReadAlias",
                            g_variant_new("(s)", "default"), "(o)");
    if (!reply) return {};
    const gchar* path = nullptr;
    // "&o" borrows the text from `reply`, so it is copied into a std::string before the reply is
    // released.
    g_variant_get(reply.get(), "(&o)", &path);
    return std::strcmp(path, "/") == 0 ? std::string() : std::string(path);
}

// True when the bus at `address` has a secret service whose default keyring is unlocked.
bool readyAt(const std::string& address) {
    ConnectionPtr connection = connectTo(address);
    if (!connection) return false;
    VariantPtr owned =
        call(connection.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus",
             "org.freedesktop.DBus", "NameHasOwner", g_variant_new("(s)", kSecrets), "(b)");
    // Stays FALSE when the call failed, so a bus that does not answer counts as one without the
    // service.
    gboolean hasOwner = FALSE;
    if (owned) g_variant_get(owned.get(), "(b)", &hasOwner);
    if (!hasOwner) return false;
    const std::string keyring = defaultKeyringPath(connection.get());
    if (keyring.empty()) return false;
    VariantPtr locked =
        call(connection.get(), kSecrets, keyring.c_str(), "org.freedesktop.DBus.Properties", "Get",
             g_variant_new("(ss)", "org.freedesktop.Secret.Collection", "Locked"), "(v)");
    if (!locked) return false;
    GVariant* value = nullptr;
    // Unpacking "v" hands out a new reference to the inner value, which has to be released apart
    // from `locked`, and only after the boolean is read.
    g_variant_get(locked.get(), "(v)", &value);
    const bool unlocked = !g_variant_get_boolean(value);
    g_variant_unref(value);
    return unlocked;
}

// The pointer drops only this caller's reference; the shared connection can be fetched again by
// the next call.
ConnectionPtr sessionBus() {
    GError* error = nullptr;
    ConnectionPtr bus(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error));
    if (!bus) {
        const std::string reason = error->message;
        g_error_free(error);
        throw std::runtime_error("no session bus: " + reason);
    }
    return bus;
}

}  // namespace

SecretStoreSession::SecretStoreSession(Daemons daemons) {
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    // Returning here leaves `bus_` null, which is how the destructor and startedOwnDaemons know
    // that nothing was started or redirected.
    if (daemons == Daemons::reuseWhenReady && address != nullptr && readyAt(address)) return;
    // A bus that starts no service on demand, so nothing but the keyring below can answer.
    bus_ = std::make_unique<PrivateMessageBus>(PrivateMessageBus::ServiceActivation::never);
    // The variable is still untouched here. If the keyring fails to start, the constructor throws,
    // no destructor body runs, and the process keeps its former address.
    if (daemons != Daemons::busWithoutSecretService) startKeyring(bus_->address());
    // Copied before setenv, which may invalidate the pointer getenv returned.
    if (address != nullptr) previousAddress_ = address;
    ::setenv("DBUS_SESSION_BUS_ADDRESS", bus_->address().c_str(), 1);
}

// The members stop the keyring, then the bus.
SecretStoreSession::~SecretStoreSession() {
    if (!bus_) return;
    if (previousAddress_) {
        ::setenv("DBUS_SESSION_BUS_ADDRESS", previousAddress_->c_str(), 1);
    } else {
        ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    }
}

void SecretStoreSession::startKeyring(const std::string& address) {
    const std::filesystem::path& root = folders_.path();
    for (const char* folder : {"data", "config", "runtime"}) {
        std::filesystem::create_directory(root / folder);
    }
    // The XDG rules require the runtime directory to be accessible to its owner alone.
    std::filesystem::permissions(root / "runtime", std::filesystem::perms::owner_all);
    // --unlock reads the new login keyring's password from standard input.
    keyring_ = std::make_unique<ChildProcess>(
        std::vector<std::string>{"gnome-keyring-daemon", "--foreground", "--unlock",
                                 "--components=secrets"},
        std::vector<std::string>{"DBUS_SESSION_BUS_ADDRESS=" + address,
                                 "XDG_DATA_HOME=" + (root / "data").string(),
                                 "XDG_CONFIG_HOME=" + (root / "config").string(),
                                 "XDG_RUNTIME_DIR=" + (root / "runtime").string()},
        kPassword);

    const auto deadline = std::chrono::steady_clock::now() + kStartTimeout;
    // Readiness is polled because a running process may not have claimed its bus name or unlocked
    // its keyring yet. An early exit ends the wait at once rather than after the full timeout, and
    // the exception carries the daemon's error output.
    while (!readyAt(address)) {
        if (std::chrono::steady_clock::now() > deadline || keyring_->hasExited()) {
            throw std::runtime_error("gnome-keyring did not come up: " + keyring_->standardError());
        }
        std::this_thread::sleep_for(20ms);
    }
}

void SecretStoreSession::lockDefaultKeyring() {
    ConnectionPtr bus = sessionBus();
    const std::string keyring = defaultKeyringPath(bus.get());
    GVariantBuilder paths;
    g_variant_builder_init(&paths, G_VARIANT_TYPE("ao"));
    // The Lock method takes an array of object paths; this one holds a single entry.
    g_variant_builder_add(&paths, "o", keyring.c_str());
    VariantPtr reply = call(bus.get(), kSecrets, kServicePath, kServiceInterface, "Lock",
                            g_variant_new("(ao)", &paths), "(aoo)");
    if (!reply) throw std::runtime_error("could not lock the default keyring");
}

void SecretStoreSession::unlockDefaultKeyring() {
    ConnectionPtr bus = sessionBus();
    const std::string keyring = defaultKeyringPath(bus.get());
    // "plain" negotiates a session without encryption, so the password below can be passed as bare
    // bytes. The service still wants a session path with every secret.
    VariantPtr opened = call(bus.get(), kSecrets, kServicePath, kServiceInterface, "OpenSession",
                             g_variant_new("(sv)", "plain", g_variant_new_string("")), "(vo)");
    if (!opened || keyring.empty()) throw std::runtime_error("could not open a plain session");
    GVariant* ignored = nullptr;
    const gchar* session = nullptr;
    // `session` points into `opened`, which therefore has to live until the unlock call is built.
    // The negotiation output is a reference of its own and is dropped unread.
    g_variant_get(opened.get(), "(v&o)", &ignored, &session);
    g_variant_unref(ignored);

    // The length leaves out the terminating zero, since the service compares bytes and a trailing
    // one would be part of the password.
    GVariant* password =
        g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, kPassword, std::strlen(kPassword), 1);
    GVariant* noParameters = g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, nullptr, 0, 1);
    // The inner tuple is a Secret Service secret: session, algorithm parameters (empty for a plain
    // session), value and content type. "@ay" inserts the ready-made arrays and takes over their
    // floating references. The interface is gnome-keyring's own, so this works with no other
    // secret service.
    VariantPtr reply = call(bus.get(), kSecrets, kServicePath,
                            "org.gnome.keyring.InternalUnsupportedGuiltRiddenInterface",
                            "UnlockWithMasterPassword",
                            g_variant_new("(o(o@ay@ays))", keyring.c_str(), session, noParameters,
                                          password, "text/plain"),
                            "()");
    if (!reply) throw std::runtime_error("could not unlock the default keyring");
}

}  // namespace quelvo::peers
