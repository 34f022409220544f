#pragma once

#include <memory>
#include <string>

#include "cameras/CameraPairing.hpp"
#include "cameras/TcpConnection.hpp"
#include "platform/Task.hpp"

namespace quelvo {

// Pairing messages as frames on a TCP connection: a u32 big-endian body length of 1 to 16384,
// then the canonical encoding. The wire neither starts nor cancels the connection, keeps no
// partial frame, and serves one operation at a time.
class CameraPairingWire {
  public:
    explicit CameraPairingWire(std::shared_ptr<TcpConnection> connection)
        : connection_(std::move(connection)) {}

    template <class Message>
    Task<void> send(const Message& message) {
        return sendBody(CameraPairing::encode(message));
    }

    template <class Message>
    Task<Message> receive() {
        const std::string body = co_await receiveBody();
        co_return CameraPairing::decode<Message>(body);
    }

    // Refuses a body over the maximum with invalid before anything is written.
    Task<void> sendBody(std::string body);
    // Checks the announced length before reading any body byte.
    Task<std::string> receiveBody();

  private:
    // The peer closing early is unavailable; the connection's own errors pass unchanged.
    Task<std::string> receiveExactly(std::size_t count);

    std::shared_ptr<TcpConnection> connection_;
};

}  // namespace quelvo
