#include "peers/AvahiDaemon.hpp"

#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <thread>

namespace quelvo::peers {
namespace {

using namespace std::chrono_literals;

// Loopback only, IPv4 only, nothing published of the host but its address.
constexpr const char* kConfiguration = R"([server]
host-name=quelvo-test-host
use-ipv4=yes
use-ipv6=no
allow-interfaces=lo
enable-dbus=yes
disallow-other-stacks=no
[wide-area]
enable-wide-area=no
[publish]
publish-hinfo=no
publish-workstation=no
publish-aaaa-on-ipv4=no
[reflector]
[rlimits]
)";

// Waits until `text` is in what `process` wrote to its standard error (where both programs
// report); throws with its output otherwise.
void awaitReport(ChildProcess& process, const std::string& text) {
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (std::chrono::steady_clock::now() < deadline) {
        if (process.standardError().find(text) != std::string::npos) return;
        if (process.hasExited()) break;
        std::this_thread::sleep_for(10ms);
    }
    throw std::runtime_error(process.arguments().front() + " never wrote \"" + text +
                             "\": " + process.standardOutput() + process.standardError());
}

// The daemon's pid file and socket have one fixed folder, which a system daemon may hold. In a
// mount namespace of its own the test's daemon sees a folder of the test's there instead (or,
// where the system has none, a private /run to make it in); in a network namespace of its own
// its loopback carries no other daemon's records. The script is fixed; the folder comes as its
// first argument and the daemon's command as the rest.
constexpr const char* kPrivateRuntime =
    R"(ip link set lo up multicast on && ip route add 224.0.0.0/4 dev lo && )"
    R"(if [ -d /run/avahi-daemon ]; then mount --bind "$0" /run/avahi-daemon; )"
    R"(else mount -t tmpfs -o mode=0755 quelvo-test-run /run && mkdir /run/avahi-daemon; fi )"
    R"(&& exec "$@")";
// Where the root folder is no mount point (a chroot) no mount namespace can be made private;
// there is no system daemon there either, so only the network is the daemon's own.
constexpr const char* kPrivateNetwork =
    R"(ip link set lo up multicast on && ip route add 224.0.0.0/4 dev lo && exec "$@")";

bool privateMountsPossible() {
    static const bool possible =
        ChildProcess::run({"unshare", "--mount", "--propagation", "private", "true"}, 30s)
            .exit.code == 0;
    return possible;
}

std::vector<std::string> isolated(const std::filesystem::path& runtime,
                                  std::vector<std::string> daemon) {
    std::vector<std::string> command;
    if (privateMountsPossible()) {
        command = {"unshare", "--mount", "--net", "--propagation", "private",
                   "--",      "sh",      "-c",    kPrivateRuntime, runtime.string()};
    } else {
        command = {"unshare", "--net", "--", "sh", "-c", kPrivateNetwork, "sh"};
    }
    command.insert(command.end(), daemon.begin(), daemon.end());
    return command;
}

}  // namespace

AvahiDaemon::AvahiDaemon() {
    start();
}

void AvahiDaemon::restart() {
    daemon_->stop();
    start();
}

void AvahiDaemon::start() {
    const std::string configuration = folder_.write("avahi-daemon.conf", kConfiguration).string();
    const std::filesystem::path runtime = folder_.path() / "run";
    std::filesystem::create_directory(runtime);
    daemon_ = std::make_unique<ChildProcess>(
        isolated(runtime, {"avahi-daemon", "--no-drop-root", "--no-chroot", "--no-rlimits",
                           "--no-proc-title", "-f", configuration}),
        std::vector<std::string>{"DBUS_SYSTEM_BUS_ADDRESS=" + bus_.address()});
    awaitReport(*daemon_, "Server startup complete");
}

AvahiDaemon::~AvahiDaemon() {
    daemon_->stop();
}

std::unique_ptr<ChildProcess> AvahiDaemon::publish(const std::string& name, const std::string& type,
                                                   int port, const std::vector<std::string>& txt,
                                                   const std::string& host) {
    std::vector<std::string> arguments{"avahi-publish", "-s"};
    if (!host.empty()) arguments.insert(arguments.end(), {"-H", host});
    arguments.insert(arguments.end(), {name, type, std::to_string(port)});
    arguments.insert(arguments.end(), txt.begin(), txt.end());
    return established(std::move(arguments));
}

std::unique_ptr<ChildProcess> AvahiDaemon::address(const std::string& host,
                                                   const std::string& address) {
    return established({"avahi-publish", "-a", "-R", host, address});
}

std::unique_ptr<ChildProcess> AvahiDaemon::established(std::vector<std::string> arguments) {
    auto process = std::make_unique<ChildProcess>(
        std::move(arguments),
        std::vector<std::string>{"DBUS_SYSTEM_BUS_ADDRESS=" + bus_.address()});
    awaitReport(*process, "Established under name");
    return process;
}

}  // namespace quelvo::peers
