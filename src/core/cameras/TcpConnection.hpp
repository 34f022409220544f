#pragma once

// The standard library first: asio picks its allocator by what that declares, and every file
// must pick the same one.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>

#include "platform/Outcome.hpp"

namespace quelvo {

// One plain TCP connection to a numeric address, every operation run on its io_context so that
// cancel() is safe from any thread. Completions run on the io_context's thread with the socket's
// own error (std::system_error) unchanged: a cancelled operation reports operation_aborted, the
// peer's orderly close asio::error::eof.
class TcpConnection : public std::enable_shared_from_this<TcpConnection> {
  public:
    using Done = std::function<void(Outcome<void>)>;
    using Received = std::function<void(Outcome<std::string>)>;

    static std::shared_ptr<TcpConnection> make(asio::io_context& context, std::string host,
                                               std::uint16_t port);

    void start(Done connected);
    // Writes all of `bytes`.
    void write(std::string bytes, Done written);
    // Between 1 and `maximum` bytes, as soon as any are there.
    void readSome(std::size_t maximum, Received received);
    // Closes the socket; pending and later operations end with operation_aborted.
    void cancel();

  private:
    TcpConnection(asio::io_context& context, std::string host, std::uint16_t port);

    asio::ip::tcp::socket socket_;
    std::string host_;
    std::uint16_t port_;
    bool cancelled_ = false;  // io_context only
};

}  // namespace quelvo
