/*
 * Runs a dbus-daemon of its own as a child process and reads the bus address from the first line
 * it prints. The constructor returns only once address_ is known, and throws if the daemon exits
 * or 10 seconds pass first. The daemon's arguments may name a file in folder_, so folder_ has to
 * be initialized before daemon_.
 */
#include "peers/PrivateMessageBus.hpp"

#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <thread>
#include <vector>

namespace quelvo::peers {
namespace {

// The session configuration without its service folders, so the bus starts nothing on demand.
// Its socket is a file in `folder`, which a process in another network namespace (the test's
// mDNS daemon) still reaches.
std::string busWithoutActivation(const std::filesystem::path& folder) {
    return R"(<!DOCTYPE busconfig PUBLIC
 "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=)" +
           folder.string() + R"(</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)";
}

// --nofork keeps the daemon as the child that daemon_ watches, and --print-address makes it write
// its address to standard output. On-demand activation uses the installed session configuration;
// otherwise bus.conf is written to the folder first and named here.
std::vector<std::string> daemonArguments(PrivateMessageBus::ServiceActivation activation,
                                         const TemporaryFolder& folder) {
    std::vector<std::string> arguments{"dbus-daemon", "--nofork", "--nopidfile", "--print-address"};
    if (activation == PrivateMessageBus::ServiceActivation::onDemand) {
        arguments.push_back("--session");
    } else {
        arguments.push_back("--config-file=" +
                            folder.write("bus.conf", busWithoutActivation(folder.path())).string());
    }
    return arguments;
}

}  // namespace

PrivateMessageBus::PrivateMessageBus(ServiceActivation activation)
    : daemon_(daemonArguments(activation, folder_)) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        const std::string output = daemon_.standardOutput();
        // Output can arrive in pieces, so the address counts as complete only with its newline.
        if (const auto end = output.find('\n'); end != std::string::npos) {
            address_ = output.substr(0, end);
            return;
        }
        // Checked after the output, so a daemon that has exited fails at once with its error text
        // instead of using up the 10 seconds.
        if (daemon_.hasExited()) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    throw std::runtime_error("dbus-daemon printed no address: " + daemon_.standardError());
}

}  // namespace quelvo::peers
