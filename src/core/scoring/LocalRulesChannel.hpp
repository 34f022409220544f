#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/SocketChannel.hpp"

namespace quelvo {

// The frames between the store and its rules process over one stream socket: a kind byte, the
// payload's length in four bytes and the payload. The store's side waits no longer than its
// deadline; the process's side waits for as long as the store keeps it.
class LocalRulesChannel {
  public:
    using Deadline = SocketChannel::Deadline;

    // A whole document, with room for the receipt beside it.
    static constexpr std::size_t maxPayload = 64 * 1024 * 1024;

    struct Frame {
        char kind = 0;
        std::string payload;
    };

    // Why a frame did not pass: the deadline passed, or the other side went away or broke the
    // framing.
    using Break = SocketChannel::Break;

    explicit LocalRulesChannel(int socket) : socket_(socket) {}

    // Nothing on success.
    std::optional<Break> send(char kind, std::string_view payload, Deadline deadline = {});
    // The frame, or why none came.
    std::optional<Frame> receive(Deadline deadline, Break& failure);

  private:
    SocketChannel socket_;
};

}  // namespace quelvo
