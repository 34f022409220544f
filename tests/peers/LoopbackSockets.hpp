#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>

namespace quelvo::peers {

// The plain POSIX socket steps the loopback peers share.

inline sockaddr_in loopbackAddress(std::uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// A socket listening at a free port of 127.0.0.1, which `port` takes, or -1. A receive buffer
// size above 0 is set before it listens, so that accepted sockets inherit it.
inline int listenOnLoopback(std::uint16_t& port, int backlog, int receiveBuffer = 0) {
    const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener < 0) return -1;
    const int yes = 1;
    setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    if (receiveBuffer > 0) {
        setsockopt(listener, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    }
    sockaddr_in address = loopbackAddress(0);
    socklen_t length = sizeof address;
    if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener, backlog) != 0 ||
        getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        close(listener);
        return -1;
    }
    port = ntohs(address.sin_port);
    return listener;
}

// Sends every byte; false when the connection went first.
inline bool sendAll(int descriptor, const void* bytes, std::size_t count) {
    const auto* data = static_cast<const std::uint8_t*>(bytes);
    while (count > 0) {
        const ssize_t written = send(descriptor, data, count, MSG_NOSIGNAL);
        if (written <= 0) return false;
        data += written;
        count -= std::size_t(written);
    }
    return true;
}

// A connection to `port` on 127.0.0.1, or -1.
inline int connectToLoopback(std::uint16_t port) {
    const int descriptor = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (descriptor < 0) return -1;
    const sockaddr_in target = loopbackAddress(port);
    if (connect(descriptor, reinterpret_cast<const sockaddr*>(&target), sizeof target) != 0) {
        close(descriptor);
        return -1;
    }
    return descriptor;
}

}  // namespace quelvo::peers
