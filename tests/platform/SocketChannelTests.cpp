/*
 * Runs whole-message sends and receives over a connected pair of Unix sockets and checks how they
 * end: complete, expired or closed. Channels are built on descriptors that the pair keeps, so a
 * pair must outlive the channels using it. The large run forces partial transfers, and an empty
 * deadline stands for waiting without a limit.
 */
#include "platform/SocketChannel.hpp"

#include <gtest/gtest.h>
#include <sys/socket.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include "platform/FileDescriptor.hpp"

namespace quelvo {
namespace {

using Break = SocketChannel::Break;

// The two ends of one stream socket, as between the rules process and its store.
struct SocketPair {
    // EXPECT is used because the ASSERT macros return from the function, which a constructor
    // cannot do; after a failure both ends stay -1.
    SocketPair() {
        int ends[2] = {-1, -1};
        EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
        ours = FileDescriptor(ends[0]);
        theirs = FileDescriptor(ends[1]);
    }
    FileDescriptor ours;
    FileDescriptor theirs;
};

SocketChannel::Deadline inAMoment() {
    return std::chrono::steady_clock::now() + std::chrono::milliseconds(50);
}

SocketChannel::Deadline farAhead() {
    return std::chrono::steady_clock::now() + std::chrono::minutes(5);
}

// More than a socket's buffers hold, so that each side waits for the other part-way.
const std::string large = [] {
    std::string bytes(8 * 1024 * 1024, '\0');
    // The pattern repeats every 251 bytes, which does not divide block sizes such as 4096: a lost
    // 4096-byte block shifts it by 80 places, so the comparison notices.
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = char(i * 7 % 251);
    return bytes;
}();

TEST(SocketChannel, ARunLargerThanTheBuffersPassesWholeWithOrWithoutADeadline) {
    for (const bool withDeadline : {false, true}) {
        SCOPED_TRACE(withDeadline ? "with a deadline" : "without one");
        SocketPair pair;
        std::optional<Break> sent;
        // Sending needs its own thread, since it cannot finish until the other end reads. `sent`
        // is read after the join, which makes that access free of a race.
        std::thread sender([&] {
            sent = SocketChannel(pair.theirs.get())
                       .sendAll(large, withDeadline ? farAhead() : SocketChannel::Deadline{});
        });
        std::string received(large.size(), '\0');
        const std::optional<Break> got =
            SocketChannel(pair.ours.get())
                .receiveExactly(received.data(), received.size(),
                                withDeadline ? farAhead() : SocketChannel::Deadline{});
        sender.join();
        EXPECT_EQ(got, std::nullopt);
        EXPECT_EQ(sent, std::nullopt);
        EXPECT_TRUE(received == large) << "the bytes arrived changed";
    }
}

TEST(SocketChannel, TheDeadlineEndsAWaitForAPeerThatNeitherSendsNorReads) {
    SocketPair pair;
    SocketChannel channel(pair.ours.get());
    // Two bytes of the four wanted arrive, so the receive below makes progress and then has to
    // wait.
    ASSERT_EQ(SocketChannel(pair.theirs.get()).sendAll("ab"), std::nullopt);
    char into[4];
    EXPECT_EQ(channel.receiveExactly(into, sizeof into, inAMoment()), Break::expired)
        << "half a run is no run";
    EXPECT_EQ(channel.sendAll(large, inAMoment()), Break::expired);
    // A deadline already gone is expired before anything is tried.
    EXPECT_EQ(channel.sendAll("x", std::chrono::steady_clock::now() - std::chrono::seconds(1)),
              Break::expired);
}

TEST(SocketChannel, APeerThatWentAwayIsABreakAndNoSignal) {
    for (const bool withDeadline : {false, true}) {
        SCOPED_TRACE(withDeadline ? "with a deadline" : "without one");
        const auto deadline = withDeadline ? farAhead() : SocketChannel::Deadline{};
        SocketPair pair;
        SocketChannel channel(pair.ours.get());
        ASSERT_EQ(SocketChannel(pair.theirs.get()).sendAll("ab"), std::nullopt);
        // The two bytes already sent stay readable after the close; the receive takes them and
        // then meets the end of the stream.
        pair.theirs.close();
        char into[4];
        EXPECT_EQ(channel.receiveExactly(into, sizeof into, deadline), Break::closed);
        // Without MSG_NOSIGNAL this would end the test program with SIGPIPE.
        EXPECT_EQ(channel.sendAll(large, deadline), Break::closed);
    }
}

}  // namespace
}  // namespace quelvo
