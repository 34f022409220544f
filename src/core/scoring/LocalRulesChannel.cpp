#include "scoring/LocalRulesChannel.hpp"

#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace quelvo {

std::optional<LocalRulesChannel::Break> LocalRulesChannel::await(short events, Deadline deadline) {
    if (!deadline) return std::nullopt;
    for (;;) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(
            *deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return Break::expired;
        pollfd wait{socket_, events, 0};
        const int ready = ::poll(&wait, 1, static_cast<int>(left.count()));
        if (ready > 0) return std::nullopt;
        if (ready < 0 && errno != EINTR) return Break::closed;
    }
}

std::optional<LocalRulesChannel::Break> LocalRulesChannel::sendBytes(std::string_view bytes,
                                                                     Deadline deadline) {
    const int flags = MSG_NOSIGNAL | (deadline ? MSG_DONTWAIT : 0);
    while (!bytes.empty()) {
        if (const auto broken = await(POLLOUT, deadline)) return broken;
        const ssize_t sent = ::send(socket_, bytes.data(), bytes.size(), flags);
        if (sent < 0) {
            if (errno == EINTR || errno == EAGAIN) continue;
            return Break::closed;
        }
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
    return std::nullopt;
}

std::optional<LocalRulesChannel::Break> LocalRulesChannel::receiveBytes(char* into,
                                                                        std::size_t count,
                                                                        Deadline deadline) {
    const int flags = deadline ? MSG_DONTWAIT : 0;
    while (count > 0) {
        if (const auto broken = await(POLLIN, deadline)) return broken;
        const ssize_t got = ::recv(socket_, into, count, flags);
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

std::optional<LocalRulesChannel::Break> LocalRulesChannel::send(char kind, std::string_view payload,
                                                                Deadline deadline) {
    if (payload.size() > maxPayload) return Break::closed;
    char header[5];
    header[0] = kind;
    const std::uint32_t length = static_cast<std::uint32_t>(payload.size());
    std::memcpy(header + 1, &length, sizeof length);
    if (const auto broken = sendBytes({header, sizeof header}, deadline)) return broken;
    return sendBytes(payload, deadline);
}

std::optional<LocalRulesChannel::Frame> LocalRulesChannel::receive(Deadline deadline,
                                                                   Break& failure) {
    char header[5];
    if (const auto broken = receiveBytes(header, sizeof header, deadline)) {
        failure = *broken;
        return std::nullopt;
    }
    std::uint32_t length = 0;
    std::memcpy(&length, header + 1, sizeof length);
    if (length > maxPayload) {
        failure = Break::closed;
        return std::nullopt;
    }
    Frame frame{header[0], std::string(length, '\0')};
    if (const auto broken = receiveBytes(frame.payload.data(), length, deadline)) {
        failure = *broken;
        return std::nullopt;
    }
    return frame;
}

}  // namespace quelvo
