/*
 * Carries pairing messages over a TcpConnection as length-prefixed frames. Sending checks the
 * size, then writes header and body as one string; receiving collects the header, checks the
 * length it announces and then gathers exactly that many bytes, however many reads that takes.
 */
#include "cameras/CameraPairingWire.hpp"

#include <asio/error.hpp>

#include <cstdint>
#include <system_error>

namespace quelvo {

namespace {

constexpr std::size_t headerSize = 4;

std::string frameHeader(std::size_t length) {
    std::string header(headerSize, '\0');
    // The most significant byte comes first: a length of 300 becomes 00 00 01 2C.
    for (std::size_t i = 0; i < headerSize; ++i)
        header[i] = static_cast<char>((length >> (8 * (headerSize - 1 - i))) & 0xFF);
    return header;
}

std::uint32_t announcedLength(const std::string& header) {
    std::uint32_t length = 0;
    // Where char is signed, a byte of 0x80 or more would sign-extend and overwrite the higher
    // bits; the cast prevents that.
    for (char byte : header) length = (length << 8) | static_cast<unsigned char>(byte);
    return length;
}

}  // namespace

Task<void> CameraPairingWire::sendBody(std::string body) {
    if (body.size() > CameraPairing::maximumMessage) throwPairing(CameraPairingError::invalid);
    std::string frame = frameHeader(body.size()) + body;
    auto write = [connection = connection_, frame = std::move(frame)](Completion<void> done) {
        connection->write(frame, std::move(done));
    };
    co_await completionOf<void>(std::move(write));
}

Task<std::string> CameraPairingWire::receiveBody() {
    const std::uint32_t length = announcedLength(co_await receiveExactly(headerSize));
    if (length == 0 || length > CameraPairing::maximumMessage)
        throwPairing(CameraPairingError::invalid);
    co_return co_await receiveExactly(length);
}

Task<std::string> CameraPairingWire::receiveExactly(std::size_t count) {
    std::string buffer;
    while (buffer.size() < count) {
        auto read = [connection = connection_,
                     wanted = count - buffer.size()](Completion<std::string> done) {
            connection->readSome(wanted, std::move(done));
        };
        std::string piece;
        try {
            piece = co_await completionOf<std::string>(std::move(read));
        } catch (const std::system_error& failure) {
            // End of stream is not rethrown. It leaves piece empty, so the test below reports it
            // as unavailable, just like a read that yields nothing.
            if (failure.code() != asio::error::eof) throw;
        }
        if (piece.empty()) throwPairing(CameraPairingError::unavailable);
        buffer += piece;
    }
    co_return buffer;
}

}  // namespace quelvo
