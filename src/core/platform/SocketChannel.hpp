#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string_view>

namespace quelvo {

// Whole runs of bytes over one connected stream socket, which stays its owner's: each within a
// deadline, or without one for as long as the other side takes. A signal never cuts a run short,
// and a peer that has gone is a break, never SIGPIPE.
class SocketChannel {
  public:
    using Deadline = std::optional<std::chrono::steady_clock::time_point>;

    // Why a run did not pass whole: the deadline came first, or the other side went away.
    enum class Break { expired, closed };

    explicit SocketChannel(int socket) : socket_(socket) {}

    // Nothing once every byte is sent.
    std::optional<Break> sendAll(std::string_view bytes, Deadline deadline = {});
    // Nothing once `count` bytes are in `into`.
    std::optional<Break> receiveExactly(char* into, std::size_t count, Deadline deadline = {});

  private:
    int socket_;
};

}  // namespace quelvo
