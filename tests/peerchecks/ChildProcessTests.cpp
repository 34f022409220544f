#include "peers/ChildProcess.hpp"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <set>

namespace quelvo::peers {
namespace {

using namespace std::chrono_literals;

struct RunCase {
    const char* name;
    std::vector<std::string> arguments;
    ChildExit exit;
    std::size_t outputSize;
    std::string error;
};

TEST(ChildProcess, RunReportsExitAndSeparatesWhatTheChildWrote) {
    const RunCase cases[] = {
        {"exit code", {"sh", "-c", "printf out; printf err >&2; exit 3"}, {3, 0}, 3, "err"},
        {"signal", {"sh", "-c", "kill -TERM $$"}, {-1, SIGTERM}, 0, ""},
        // More than a pipe holds: the child must not block on a full pipe.
        {"large output", {"head", "-c", "1000000", "/dev/zero"}, {0, 0}, 1000000, ""},
        // Standard input is empty, so a reader of it ends at once.
        {"no input", {"cat"}, {0, 0}, 0, ""},
    };
    for (const RunCase& c : cases) {
        SCOPED_TRACE(c.name);
        const ChildOutcome outcome = ChildProcess::run(c.arguments, 10s);
        EXPECT_EQ(outcome.exit.code, c.exit.code);
        EXPECT_EQ(outcome.exit.signal, c.exit.signal);
        EXPECT_EQ(outcome.standardOutput.size(), c.outputSize);
        EXPECT_EQ(outcome.standardError, c.error);
    }
}

TEST(ChildProcess, ArgumentsReachTheProgramUnchangedByAnyShell) {
    const std::string tricky = "a b 'c' $HOME; `x` *";
    const ChildOutcome outcome = ChildProcess::run({"printf", "%s", tricky}, 10s);
    EXPECT_EQ(outcome.standardOutput, tricky);
}

TEST(ChildProcess, TheChildReadsItsInputAndThenTheEnd) {
    const std::string input("a password\n\0with more", 21);
    ChildProcess child({"cat"}, {}, input);
    ASSERT_TRUE(child.waitFor(10s));
    EXPECT_EQ(child.standardOutput(), input);
    // More than a pipe holds would block the test before the child reads it.
    EXPECT_THROW(ChildProcess({"cat"}, {}, std::string(1 << 20, 'x')), ChildProcessError);
}

TEST(ChildProcess, TheChildHoldsNoDescriptorOfTheTest) {
    // A descriptor a child may inherit, as a death test's pipe is.
    int inheritable[2];
    ASSERT_EQ(pipe(inheritable), 0);
    // Looked at once the child has stopped itself: while a program starts, its own loader
    // holds the libraries and locale files it opens on descriptors of its own.
    ChildProcess child({"sh", "-c", "kill -STOP $$"});
    siginfo_t stopped{};
    ASSERT_EQ(waitid(P_PID, static_cast<id_t>(child.pid()), &stopped, WSTOPPED | WNOWAIT), 0);
    ASSERT_EQ(stopped.si_code, CLD_STOPPED);
    std::set<std::string> held;
    for (const auto& entry :
         std::filesystem::directory_iterator("/proc/" + std::to_string(child.pid()) + "/fd")) {
        held.insert(entry.path().filename().string());
    }
    close(inheritable[0]);
    close(inheritable[1]);
    kill(child.pid(), SIGCONT);
    EXPECT_EQ(held, (std::set<std::string>{"0", "1", "2"}));
}

TEST(ChildProcess, MissingProgramIsAnError) {
    EXPECT_THROW(ChildProcess({"quelvo-no-such-program"}), ChildProcessError);
    EXPECT_THROW(ChildProcess(std::vector<std::string>{}), ChildProcessError);
}

TEST(ChildProcess, RunStopsAChildThatOverrunsItsTime) {
    const auto started = std::chrono::steady_clock::now();
    EXPECT_THROW(ChildProcess::run({"sleep", "30"}, 100ms), ChildProcessError);
    EXPECT_LT(std::chrono::steady_clock::now() - started, 10s);
}

struct StopCase {
    const char* name;
    std::vector<std::string> arguments;
    int signal;
};

TEST(ChildProcess, StopEndsTheChildAndEverythingItStarted) {
    const StopCase cases[] = {
        {"obeys SIGTERM", {"sleep", "30"}, SIGTERM},
        {"ignores SIGTERM", {"sh", "-c", "trap '' TERM; sleep 30; sleep 30"}, SIGKILL},
        {"leaves a grandchild", {"sh", "-c", "sleep 30 & wait"}, SIGTERM},
    };
    for (const StopCase& c : cases) {
        SCOPED_TRACE(c.name);
        ChildProcess child(c.arguments);
        EXPECT_FALSE(child.waitFor(100ms));
        const ChildExit exit = child.stop(300ms);
        EXPECT_EQ(exit.signal, c.signal);
        EXPECT_EQ(kill(child.pid(), 0), -1);
        EXPECT_TRUE(processGroupEnds(child.pid(), 5s));
    }
}

// Other processes end while the ended group is looked for in all of /proc: one can vanish
// between the opening of its entry and the reading of it.
TEST(ChildProcess, AnEndedGroupIsSeenEndedWhileOtherProcessesComeAndGo) {
    ChildProcess ended({"sleep", "30"});
    ended.stop();
    const ChildProcess churn(
        {"sh", "-c", "while :; do for i in $(seq 16); do sleep 0.005 & done; wait; done"});
    const auto until = std::chrono::steady_clock::now() + 3s;
    bool seenEnded = true;
    try {
        while (seenEnded && std::chrono::steady_clock::now() < until) {
            seenEnded = processGroupEnds(ended.pid(), 0ms);
        }
    } catch (const std::exception& error) {
        ADD_FAILURE() << error.what();
    }
    EXPECT_TRUE(seenEnded);
}

}  // namespace
}  // namespace quelvo::peers
