/*
 * Opens a pseudo-terminal pair and works its controller end, while the code under test opens the
 * device end by path. The constructor makes the terminal raw before any bytes pass; send and
 * receive then use the controller descriptor until hangUp closes it.
 */
#include "peers/PseudoTerminalPair.hpp"

#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <stdexcept>
#include <system_error>

namespace quelvo::peers {

PseudoTerminalPair::PseudoTerminalPair() {
    std::array<char, 256> name{};
    if (openpty(&controller_, &device_, name.data(), nullptr, nullptr) != 0) {
        throw std::system_error(errno, std::generic_category(), "openpty");
    }
    devicePath_ = name.data();
    // The device side stays open here so the pair lives until the test ends, but raw, so
    // nothing the test sends is echoed back or rewritten by the line discipline.
    termios settings{};
    tcgetattr(device_, &settings);
    cfmakeraw(&settings);
    tcsetattr(device_, TCSANOW, &settings);
}

PseudoTerminalPair::~PseudoTerminalPair() {
    hangUp();
    if (device_ >= 0) close(device_);
}

void PseudoTerminalPair::send(const std::string& bytes) {
    std::size_t written = 0;
    // write may take only part of the bytes, so each round goes on from the count already written.
    while (written < bytes.size()) {
        const ssize_t n = write(controller_, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw std::system_error(errno, std::generic_category(), "pty write");
        written += static_cast<std::size_t>(n);
    }
}

std::string PseudoTerminalPair::receive(std::chrono::milliseconds timeout) {
    std::string received;
    pollfd ready{controller_, POLLIN, 0};
    // Only the first poll waits for the timeout; after a read the wait is 0, which drains what is
    // already there and then ends.
    int waitMs = static_cast<int>(timeout.count());
    while (poll(&ready, 1, waitMs) > 0 && (ready.revents & POLLIN)) {
        std::array<char, 4096> buffer{};
        const ssize_t n = read(controller_, buffer.data(), buffer.size());
        if (n <= 0) break;
        received.append(buffer.data(), static_cast<std::size_t>(n));
        waitMs = 0;
    }
    return received;
}

void PseudoTerminalPair::hangUp() {
    if (controller_ >= 0) close(controller_);
    // The destructor calls this again, and -1 keeps the descriptor from being closed twice.
    controller_ = -1;
}

}  // namespace quelvo::peers
