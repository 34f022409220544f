/*
 * Runs the work of connecting, writing, reading and cancelling as handlers posted to the socket's
 * executor, so the cancelled flag is read and set only there. Each handler holds a shared pointer
 * to the connection, which therefore lives until its last completion has run, even if the caller
 * lets go earlier. Results come back through the callbacks as an Outcome. Writing and reading need
 * a start that has already reported success.
 */
#include "cameras/TcpConnection.hpp"

#include <asio/connect.hpp>
#include <asio/error.hpp>
#include <asio/post.hpp>
#include <asio/read.hpp>
#include <asio/write.hpp>

#include <system_error>

namespace quelvo {

namespace {

Outcome<void> outcomeOf(const std::error_code& error) {
    if (error) return Outcome<void>(std::make_exception_ptr(std::system_error(error)));
    return Outcome<void>();
}

}  // namespace

// The constructor is private, so std::make_shared cannot reach it; shared ownership is required
// because every operation calls shared_from_this.
std::shared_ptr<TcpConnection> TcpConnection::make(asio::io_context& context, std::string host,
                                                   std::uint16_t port) {
    return std::shared_ptr<TcpConnection>(new TcpConnection(context, std::move(host), port));
}

TcpConnection::TcpConnection(asio::io_context& context, std::string host, std::uint16_t port)
    : socket_(context), host_(std::move(host)), port_(port) {}

void TcpConnection::start(Done connected) {
    asio::post(socket_.get_executor(), [self = shared_from_this(), connected]() {
        if (self->cancelled_) return connected(outcomeOf(asio::error::operation_aborted));
        std::error_code error;
        // Parses numeric addresses only and does no name lookup, so a host name ends here with an
        // error.
        const asio::ip::address address = asio::ip::make_address(self->host_, error);
        if (error) return connected(outcomeOf(error));
        self->socket_.async_connect(
            {address, self->port_},
            [self, connected](const std::error_code& result) { connected(outcomeOf(result)); });
    });
}

void TcpConnection::write(std::string bytes, Done written) {
    // async_write only refers to the bytes, so they live on the heap and the completion handler
    // keeps them until it has run.
    auto buffer = std::make_shared<std::string>(std::move(bytes));
    asio::post(socket_.get_executor(), [self = shared_from_this(), buffer, written]() {
        if (self->cancelled_) return written(outcomeOf(asio::error::operation_aborted));
        asio::async_write(self->socket_, asio::buffer(*buffer),
                          [self, buffer, written](const std::error_code& error, std::size_t) {
                              written(outcomeOf(error));
                          });
    });
}

void TcpConnection::readSome(std::size_t maximum, Received received) {
    auto buffer = std::make_shared<std::string>(maximum, '\0');
    asio::post(socket_.get_executor(), [self = shared_from_this(), buffer, received]() {
        if (self->cancelled_) {
            return received(Outcome<std::string>(
                std::make_exception_ptr(std::system_error(asio::error::operation_aborted))));
        }
        self->socket_.async_read_some(
            asio::buffer(*buffer),
            [self, buffer, received](const std::error_code& error, std::size_t count) {
                if (error) {
                    return received(
                        Outcome<std::string>(std::make_exception_ptr(std::system_error(error))));
                }
                // Cuts the unused tail: with a maximum of 4096 and 10 bytes received, the caller
                // gets a string of 10.
                buffer->resize(count);
                received(Outcome<std::string>(std::move(*buffer)));
            });
    });
}

void TcpConnection::cancel() {
    asio::post(socket_.get_executor(), [self = shared_from_this()]() {
        // Set before closing, because a start handled later would otherwise open the socket again
        // in async_connect.
        self->cancelled_ = true;
        std::error_code ignored;
        // Shutdown fails on a socket that is not connected; the error is dropped so that close
        // still runs.
        self->socket_.shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
        self->socket_.close(ignored);
    });
}

}  // namespace quelvo
