/*
 * Writes and reads frames as a five-byte header followed by the payload, both under one deadline.
 * A frame that breaks off midway leaves the stream out of step, so the socket cannot carry further
 * frames.
 */
#include "scoring/LocalRulesChannel.hpp"

#include <cstdint>
#include <cstring>

namespace quelvo {

std::optional<LocalRulesChannel::Break> LocalRulesChannel::send(char kind, std::string_view payload,
                                                                Deadline deadline) {
    if (payload.size() > maxPayload) return Break::closed;
    char header[5];
    header[0] = kind;
    // The length goes in the machine's own byte order, as both ends share a host: 300 travels as
    // 2C 01 00 00 on x86-64.
    const std::uint32_t length = static_cast<std::uint32_t>(payload.size());
    std::memcpy(header + 1, &length, sizeof length);
    if (const auto broken = socket_.sendAll({header, sizeof header}, deadline)) return broken;
    return socket_.sendAll(payload, deadline);
}

std::optional<LocalRulesChannel::Frame> LocalRulesChannel::receive(Deadline deadline,
                                                                   Break& failure) {
    char header[5];
    if (const auto broken = socket_.receiveExactly(header, sizeof header, deadline)) {
        failure = *broken;
        return std::nullopt;
    }
    std::uint32_t length = 0;
    std::memcpy(&length, header + 1, sizeof length);
    // Checked before the allocation, so a corrupt header cannot demand up to 4 GiB.
    if (length > maxPayload) {
        failure = Break::closed;
        return std::nullopt;
    }
    Frame frame{header[0], std::string(length, '\0')};
    if (const auto broken = socket_.receiveExactly(frame.payload.data(), length, deadline)) {
        failure = *broken;
        return std::nullopt;
    }
    return frame;
}

}  // namespace quelvo
