/*
 * Moves a whole run of bytes by looping over partial transfers. With a deadline the socket calls
 * do not block and poll does the waiting before each one; without a deadline, send or recv blocks
 * by itself. The deadline is a fixed point in time for the whole run, so slow progress does not
 * extend it.
 */
#include "platform/SocketChannel.hpp"

#include <poll.h>
#include <sys/socket.h>

#include <cerrno>

namespace quelvo {
namespace {

// Nothing once the socket is ready for `events`, at once without a deadline: the call after it
// then blocks instead.
std::optional<SocketChannel::Break> await(int socket, short events,
                                          SocketChannel::Deadline deadline) {
    if (!deadline) return std::nullopt;
    for (;;) {
        // Rounded up: with 0.4 ms left this polls for 1 ms, where rounding down would give 0 and
        // report expiry early.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(
            *deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return SocketChannel::Break::expired;
        pollfd wait{socket, events, 0};
        const int ready = ::poll(&wait, 1, static_cast<int>(left.count()));
        if (ready > 0) return std::nullopt;
        // A timeout (0) or a signal goes round again, with the time left worked out afresh.
        if (ready < 0 && errno != EINTR) return SocketChannel::Break::closed;
    }
}

}  // namespace

std::optional<SocketChannel::Break> SocketChannel::sendAll(std::string_view bytes,
                                                           Deadline deadline) {
    const int flags = MSG_NOSIGNAL | (deadline ? MSG_DONTWAIT : 0);
    while (!bytes.empty()) {
        if (const auto broken = await(socket_, POLLOUT, deadline)) return broken;
        const ssize_t sent = ::send(socket_, bytes.data(), bytes.size(), flags);
        if (sent < 0) {
            // EAGAIN can follow a successful poll; the loop then waits again within the same
            // deadline.
            if (errno == EINTR || errno == EAGAIN) continue;
            return Break::closed;
        }
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
    return std::nullopt;
}

std::optional<SocketChannel::Break> SocketChannel::receiveExactly(char* into, std::size_t count,
                                                                  Deadline deadline) {
    const int flags = deadline ? MSG_DONTWAIT : 0;
    while (count > 0) {
        if (const auto broken = await(socket_, POLLIN, deadline)) return broken;
        const ssize_t got = ::recv(socket_, into, count, flags);
        // As count is above zero here, 0 means the peer ended its stream; bytes already received
        // stay in the buffer.
        if (got == 0) return Break::closed;
        if (got < 0) {
            if (errno == EINTR || errno == EAGAIN) continue;
            return Break::closed;
        }
        into += got;
        count -= static_cast<std::size_t>(got);
    }
    return std::nullopt;
}

}  // namespace quelvo
