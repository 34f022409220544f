#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace quelvo {

// The frames between the store and its rules process over one stream socket: a kind byte, the
// payload's length in four bytes and the payload. The store's side waits no longer than its
// deadline; the process's side waits for as long as the store keeps it.
class LocalRulesChannel {
  public:
    using Deadline = std::optional<std::chrono::steady_clock::time_point>;

    // A whole document, with room for the receipt beside it.
    static constexpr std::size_t maxPayload = 64 * 1024 * 1024;

    struct Frame {
        char kind = 0;
        std::string payload;
    };

    // Why a frame did not pass: the deadline passed, or the other side went away or broke the
    // framing.
    enum class Break { expired, closed };

    explicit LocalRulesChannel(int socket) : socket_(socket) {}

    // Nothing on success.
    std::optional<Break> send(char kind, std::string_view payload, Deadline deadline = {});
    // The frame, or why none came.
    std::optional<Frame> receive(Deadline deadline, Break& failure);

  private:
    std::optional<Break> await(short events, Deadline deadline);
    std::optional<Break> sendBytes(std::string_view bytes, Deadline deadline);
    std::optional<Break> receiveBytes(char* into, std::size_t count, Deadline deadline);

    int socket_;
};

}  // namespace quelvo
