/*
 * Tests how pairing messages are framed on a TCP connection: a four-byte big-endian length, then
 * that many bytes of JSON. SetUp connects to a loopback peer and wraps the connection in the wire;
 * the peer then handles raw bytes while the wire's coroutines run on main. Socket work has a
 * thread of its own, so run() drives main until the task has ended.
 */
#include "cameras/CameraPairingWire.hpp"

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <asio/error.hpp>

#include <string>
#include <system_error>

#include "base/JsonError.hpp"
#include "peers/LoopbackTcpPeer.hpp"
#include "peers/RunToEnd.hpp"
#include "platform/IoThreads.hpp"
#include "platform/ManualExecutor.hpp"

namespace quelvo {
namespace {

// htonl puts the most significant byte first, so 16384 becomes the bytes 00 00 40 00.
std::string header(std::uint32_t length) {
    const std::uint32_t big = htonl(length);
    return std::string(reinterpret_cast<const char*>(&big), 4);
}

class CameraPairingWireTest : public testing::Test {
  protected:
    void SetUp() override {
        connection = TcpConnection::make(network.context(), "127.0.0.1", peer.port());
        auto start = [this](Completion<void> done) { connection->start(std::move(done)); };
        // Takes the start function as a parameter and captures nothing, because a coroutine keeps
        // its parameters in its frame, whereas captures stay in the lambda object.
        auto connect = [](decltype(start) starting) -> Task<void> {
            co_await completionOf<void>(std::move(starting));
        };
        auto started = peers::runToEnd(main, connect(std::move(start)));
        // The kernel completes the TCP handshake by itself, so the start above can finish before
        // the peer accepts.
        peer.accept();
        ASSERT_TRUE(started && started->ok());
        wire.emplace(connection);
    }
    void TearDown() override { connection->cancel(); }

    template <class T>
    Outcome<T> run(Task<T> task) {
        auto outcome = peers::runToEnd(main, std::move(task));
        if (!outcome) throw std::runtime_error("the wire did not finish");
        return std::move(*outcome);
    }

    template <class Code>
    static std::optional<Code> codeIn(const std::exception_ptr& error) {
        return codeOf<Code>(error);
    }

    // Members are destroyed in reverse order, so the wire and the connection go before the
    // executor and the network threads.
    peers::LoopbackTcpPeer peer;
    IoThreads network{"wire-test", 1};
    ManualExecutor main;
    std::shared_ptr<TcpConnection> connection;
    std::optional<CameraPairingWire> wire;
};

TEST_F(CameraPairingWireTest, CarriesTheLargestBodyBothWays) {
    // The limit of 16384 counts the body alone; the whole frame is 16388 bytes.
    const std::string body(CameraPairing::maximumMessage, 'x');
    ASSERT_TRUE(run(wire->sendBody(body)).ok());
    EXPECT_EQ(peer.read(4 + body.size()), header(16384) + body);
    peer.write(header(16384) + body);
    EXPECT_EQ(run(wire->receiveBody()).value(), body);
}

TEST_F(CameraPairingWireTest, RefusesAnOversizedBodyBeforeWritingAnything) {
    const auto refused = run(wire->sendBody(std::string(16385, 'x')));
    EXPECT_EQ(codeIn<CameraPairingError>(refused.error()), CameraPairingError::invalid);
    // Had the refused send written even a header, these six bytes would not be the next ones to
    // arrive.
    ASSERT_TRUE(run(wire->sendBody("{}")).ok());
    EXPECT_EQ(peer.read(6), header(2) + "{}");
}

TEST_F(CameraPairingWireTest, RefusesAnnouncedLengthsOfZeroAndAboveTheMaximum) {
    for (std::uint32_t length : {0u, 16385u, 0xFFFFFFFFu}) {
        // Only the header is sent, so the refusal must come from the length alone, without waiting
        // for a body. The same wire then reads the next header.
        peer.write(header(length));
        const auto refused = run(wire->receiveBody());
        EXPECT_EQ(codeIn<CameraPairingError>(refused.error()), CameraPairingError::invalid)
            << length;
    }
}

TEST_F(CameraPairingWireTest, ReassemblesPiecesAndSeparatesBackToBackFrames) {
    const std::string first = R"({"digest":"AAAA"})";
    const std::string second = R"({"sealed":"AQID"})";
    const std::string frames =
        header(std::uint32_t(first.size())) + first + header(std::uint32_t(second.size())) + second;
    // Nine single bytes split both the header and the first five bytes of the body. The last write
    // then holds the rest of the first frame together with the whole second one.
    for (char byte : frames.substr(0, 9)) peer.write(std::string(1, byte));
    peer.write(frames.substr(9));
    EXPECT_EQ(run(wire->receive<CameraPairing::Commitment>()).value().digest, Bytes(3, 0));
    EXPECT_EQ(run(wire->receive<CameraPairing::Envelope>()).value().sealed, (Bytes{1, 2, 3}));
}

TEST_F(CameraPairingWireTest, PeerClosingMidHeaderOrMidBodyIsUnavailable) {
    peer.write(header(10).substr(0, 2));
    peer.closeConnection();
    const auto midHeader = run(wire->receiveBody());
    EXPECT_EQ(codeIn<CameraPairingError>(midHeader.error()), CameraPairingError::unavailable);
}

TEST_F(CameraPairingWireTest, PeerClosingAfterTheHeaderIsUnavailable) {
    // Ten bytes are announced but only three arrive.
    peer.write(header(10) + "abc");
    peer.closeConnection();
    const auto midBody = run(wire->receiveBody());
    EXPECT_EQ(codeIn<CameraPairingError>(midBody.error()), CameraPairingError::unavailable);
}

TEST_F(CameraPairingWireTest, CancellingTheConnectionEndsAWaitWithItsOwnError) {
    std::optional<Outcome<std::string>> result;
    spawn(main, wire->receiveBody(),
          [&](Outcome<std::string> outcome) { result.emplace(std::move(outcome)); });
    // Lets the coroutine reach its read first, so that the cancel interrupts a wait already under
    // way.
    main.runUntilIdle();
    connection->cancel();
    main.runUntil([&] { return result.has_value(); }, std::chrono::seconds(60));
    ASSERT_TRUE(result);
    try {
        std::rethrow_exception(result->error());
    } catch (const std::system_error& error) {
        EXPECT_EQ(error.code(), asio::error::operation_aborted);
    } catch (...) {
        ADD_FAILURE() << "not the connection's error";
    }
}

TEST_F(CameraPairingWireTest, UndecodableBodyPassesTheDecodingError) {
    // The header matches the five bytes sent, so the frame is complete and only its JSON is cut
    // short.
    peer.write(header(5) + "{\"a\":");
    EXPECT_THROW(run(wire->receive<CameraPairing::Commitment>()).value(), JsonError);
}

}  // namespace
}  // namespace quelvo
