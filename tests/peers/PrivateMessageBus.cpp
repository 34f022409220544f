#include "peers/PrivateMessageBus.hpp"

#include <chrono>
#include <stdexcept>
#include <thread>

namespace quelvo::peers {

PrivateMessageBus::PrivateMessageBus()
    : daemon_({"dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address"}) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        const std::string output = daemon_.standardOutput();
        if (const auto end = output.find('\n'); end != std::string::npos) {
            address_ = output.substr(0, end);
            return;
        }
        if (daemon_.hasExited()) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    throw std::runtime_error("dbus-daemon printed no address: " + daemon_.standardError());
}

}  // namespace quelvo::peers
