#include "platform/ChildProcess.hpp"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

namespace quelvo {
namespace {

std::string exchange(int socket, const std::string& sent) {
    EXPECT_EQ(::send(socket, sent.data(), sent.size(), MSG_NOSIGNAL), ssize_t(sent.size()));
    std::string received(sent.size(), '\0');
    std::size_t filled = 0;
    while (filled < received.size()) {
        const ssize_t got = ::recv(socket, received.data() + filled, received.size() - filled, 0);
        if (got <= 0) break;
        filled += std::size_t(got);
    }
    received.resize(filled);
    return received;
}

TEST(ChildProcess, TheProgramReadsAndWritesOverTheSocket) {
    auto process = ChildProcess::start("/bin/cat");
    ASSERT_TRUE(process);
    EXPECT_EQ(exchange(process->socket(), "one line\n"), "one line\n");
    // A moved process is still the one running.
    ChildProcess moved = std::move(*process);
    EXPECT_EQ(exchange(moved.socket(), "again\n"), "again\n");
}

TEST(ChildProcess, AProgramThatCannotRunIsNone) {
    EXPECT_FALSE(ChildProcess::start("/nonexistent/zorvanta-quelvo-rules"));
}

TEST(ChildProcess, LettingItGoEndsAProgramThatNeverStops) {
    // cat waits on its input for ever; the socket of a killed and reaped process reads as closed.
    int ours = -1;
    {
        auto process = ChildProcess::start("/bin/cat");
        ASSERT_TRUE(process);
        ours = ::dup(process->socket());
    }
    char byte = 0;
    EXPECT_EQ(::recv(ours, &byte, 1, 0), 0);
    ::close(ours);
}

}  // namespace
}  // namespace quelvo
