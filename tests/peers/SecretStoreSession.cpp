#include "peers/SecretStoreSession.hpp"

#include <fcntl.h>
#include <gio/gio.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

extern char** environ;

namespace quelvo::peers {
namespace {

using namespace std::chrono_literals;

constexpr auto kStartTimeout = 10s;
constexpr const char* kSecrets = "org.freedesktop.secrets";
constexpr const char* kServicePath = "/org/freedesktop/secrets";
constexpr const char* kServiceInterface = "org.freedesktop.Secret.Service";

constexpr const char* kBusConfiguration = R"(<!DOCTYPE busconfig PUBLIC
 "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:tmpdir=/tmp</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)";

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
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_sync(
        connection, destination, path, interface, method, arguments, G_VARIANT_TYPE(replyType),
        G_DBUS_CALL_FLAGS_NO_AUTO_START, 5000, nullptr, &error);
    if (error) g_error_free(error);
    return VariantPtr(reply);
}

std::string defaultKeyringPath(GDBusConnection* connection) {
    VariantPtr reply = call(connection, kSecrets, kServicePath, kServiceInterface, "ReadAlias",
                            g_variant_new("(s)", "default"), "(o)");
    if (!reply) return {};
    const gchar* path = nullptr;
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
    g_variant_get(locked.get(), "(v)", &value);
    const bool unlocked = !g_variant_get_boolean(value);
    g_variant_unref(value);
    return unlocked;
}

std::vector<std::string> environmentWith(const std::vector<std::string>& overrides) {
    std::vector<std::string> result(overrides);
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string variable = *entry;
        const std::string name = variable.substr(0, variable.find('='));
        bool overridden = false;
        for (const std::string& override : overrides) {
            overridden = overridden || override.compare(0, name.size() + 1, name + "=") == 0;
        }
        if (!overridden) result.push_back(variable);
    }
    return result;
}

std::vector<char*> pointersTo(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    for (std::string& text : strings) pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

// Starts `arguments` with the given stdin and stdout (-1: /dev/null) and stderr into `log`.
pid_t spawn(std::vector<std::string> arguments, std::vector<std::string> environment, int input,
            int output, const std::filesystem::path& log) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (input >= 0) {
        posix_spawn_file_actions_adddup2(&actions, input, STDIN_FILENO);
    } else {
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    }
    if (output >= 0) {
        posix_spawn_file_actions_adddup2(&actions, output, STDOUT_FILENO);
    } else {
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    }
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, log.c_str(),
                                     O_WRONLY | O_CREAT | O_APPEND, 0600);
    // The daemons must not hold the test's own pipes open (a death test waits for their end).
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
    std::vector<char*> argv = pointersTo(arguments);
    std::vector<char*> envp = pointersTo(environment);
    pid_t pid = -1;
    const int result = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (result != 0) throw std::runtime_error("could not start " + arguments[0]);
    return pid;
}

std::string readLine(int fd, std::chrono::milliseconds timeout) {
    std::string line;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (line.empty() || line.back() != '\n') {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd readable{fd, POLLIN, 0};
        if (left.count() <= 0 || ::poll(&readable, 1, static_cast<int>(left.count())) <= 0) {
            throw std::runtime_error("dbus-daemon printed no address");
        }
        char c = 0;
        if (::read(fd, &c, 1) != 1) throw std::runtime_error("dbus-daemon printed no address");
        line.push_back(c);
    }
    line.pop_back();
    return line;
}

void stop(pid_t& pid) {
    if (pid <= 0) return;
    ::kill(pid, SIGTERM);
    ::waitpid(pid, nullptr, 0);
    pid = -1;
}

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
    if (daemons == Daemons::reuseWhenReady && address != nullptr && readyAt(address)) return;
    try {
        const std::string ownAddress = startBus();
        if (daemons != Daemons::busWithoutSecretService) startKeyring(ownAddress);
        if (address != nullptr) previousAddress_ = address;
        ::setenv("DBUS_SESSION_BUS_ADDRESS", ownAddress.c_str(), 1);
    } catch (...) {
        stopDaemons();
        throw;
    }
}

SecretStoreSession::~SecretStoreSession() {
    stopDaemons();
}

std::string SecretStoreSession::startBus() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "quelvo-secrets.XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    root_ = pattern;
    for (const char* folder : {"data", "config", "runtime"}) {
        std::filesystem::create_directory(root_ / folder);
    }
    std::filesystem::permissions(root_ / "runtime", std::filesystem::perms::owner_all);
    // A bus that starts no service on demand, so nothing but the keyring below can answer.
    const std::filesystem::path config = root_ / "bus.conf";
    std::ofstream(config) << kBusConfiguration;

    int addressPipe[2];
    if (::pipe2(addressPipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    busPid_ =
        spawn({"dbus-daemon", "--config-file=" + config.string(), "--nofork", "--print-address"},
              environmentWith({}), -1, addressPipe[1], log());
    ::close(addressPipe[1]);
    std::string address;
    try {
        address = readLine(addressPipe[0], kStartTimeout);
    } catch (...) {
        ::close(addressPipe[0]);
        throw;
    }
    ::close(addressPipe[0]);
    return address;
}

void SecretStoreSession::startKeyring(const std::string& address) {
    int passwordPipe[2];
    if (::pipe2(passwordPipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    keyringPid_ =
        spawn({"gnome-keyring-daemon", "--foreground", "--unlock", "--components=secrets"},
              environmentWith({"DBUS_SESSION_BUS_ADDRESS=" + address,
                               "XDG_DATA_HOME=" + (root_ / "data").string(),
                               "XDG_CONFIG_HOME=" + (root_ / "config").string(),
                               "XDG_RUNTIME_DIR=" + (root_ / "runtime").string()}),
              passwordPipe[0], -1, log());
    ::close(passwordPipe[0]);
    const ssize_t written = ::write(passwordPipe[1], kPassword, std::strlen(kPassword));
    ::close(passwordPipe[1]);
    if (written != static_cast<ssize_t>(std::strlen(kPassword))) {
        throw std::runtime_error("could not hand the keyring its password");
    }

    const auto deadline = std::chrono::steady_clock::now() + kStartTimeout;
    while (!readyAt(address)) {
        if (std::chrono::steady_clock::now() > deadline ||
            ::waitpid(keyringPid_, nullptr, WNOHANG) != 0) {
            throw std::runtime_error("gnome-keyring did not come up; see " + log().string());
        }
        std::this_thread::sleep_for(20ms);
    }
}

void SecretStoreSession::stopDaemons() {
    if (busPid_ <= 0 && keyringPid_ <= 0) return;
    stop(keyringPid_);
    stop(busPid_);
    if (previousAddress_) {
        ::setenv("DBUS_SESSION_BUS_ADDRESS", previousAddress_->c_str(), 1);
    } else {
        ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    }
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
}

void SecretStoreSession::lockDefaultKeyring() {
    ConnectionPtr bus = sessionBus();
    const std::string keyring = defaultKeyringPath(bus.get());
    GVariantBuilder paths;
    g_variant_builder_init(&paths, G_VARIANT_TYPE("ao"));
    g_variant_builder_add(&paths, "o", keyring.c_str());
    VariantPtr reply = call(bus.get(), kSecrets, kServicePath, kServiceInterface, "Lock",
                            g_variant_new("(ao)", &paths), "(aoo)");
    if (!reply) throw std::runtime_error("could not lock the default keyring");
}

void SecretStoreSession::unlockDefaultKeyring() {
    ConnectionPtr bus = sessionBus();
    const std::string keyring = defaultKeyringPath(bus.get());
    VariantPtr opened = call(bus.get(), kSecrets, kServicePath, kServiceInterface, "OpenSession",
                             g_variant_new("(sv)", "plain", g_variant_new_string("")), "(vo)");
    if (!opened || keyring.empty()) throw std::runtime_error("could not open a plain session");
    GVariant* ignored = nullptr;
    const gchar* session = nullptr;
    g_variant_get(opened.get(), "(v&o)", &ignored, &session);
    g_variant_unref(ignored);

    GVariant* password =
        g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, kPassword, std::strlen(kPassword), 1);
    GVariant* noParameters = g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, nullptr, 0, 1);
    VariantPtr reply = call(bus.get(), kSecrets, kServicePath,
                            "org.gnome.keyring.InternalUnsupportedGuiltRiddenInterface",
                            "UnlockWithMasterPassword",
                            g_variant_new("(o(o@ay@ays))", keyring.c_str(), session, noParameters,
                                          password, "text/plain"),
                            "()");
    if (!reply) throw std::runtime_error("could not unlock the default keyring");
}

}  // namespace quelvo::peers
