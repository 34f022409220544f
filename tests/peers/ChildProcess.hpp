#pragma once

#include <sys/types.h>

#include <chrono>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace quelvo::peers {

// How a child ended: its exit code, or the signal that ended it.
struct ChildExit {
    int code = -1;
    int signal = 0;

    bool succeeded() const { return signal == 0 && code == 0; }
};

// What a finished child left behind.
struct ChildOutcome {
    ChildExit exit;
    std::string standardOutput;
    std::string standardError;
};

// A child that could not be started, or did not finish in time.
class ChildProcessError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Waits at most `timeout` until no process of group `group` runs (one that died and waits for
// its parent to reap it does not count); false if one still runs.
bool processGroupEnds(pid_t group, std::chrono::milliseconds timeout);

// A program a test starts from an argument vector (never a shell line), looked up in PATH, with
// standard output and error captured and no other descriptor of the test (a daemon holding a
// death test's pipe would keep the test waiting). The child leads its own process group, so
// stopping it also ends whatever it started (nginx's workers, say).
class ChildProcess {
  public:
    static constexpr std::chrono::milliseconds defaultStopGrace{5000};

    // `environment` holds "NAME=value" entries that replace or add to the test's own
    // environment, and bare "NAME" entries that leave that variable out. The child reads `input`
    // (no more than a pipe holds, 64 KiB) and then the end of its standard input.
    explicit ChildProcess(std::vector<std::string> arguments,
                          const std::vector<std::string>& environment = {},
                          const std::string& input = {});
    // Stops the child if it still runs.
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Runs `arguments` to the end; throws ChildProcessError (after stopping it) if it takes
    // longer than `timeout`.
    static ChildOutcome run(std::vector<std::string> arguments, std::chrono::milliseconds timeout,
                            const std::vector<std::string>& environment = {});

    pid_t pid() const { return pid_; }
    const std::vector<std::string>& arguments() const { return arguments_; }

    // Whether the child has ended, without waiting.
    bool hasExited();
    // Waits at most `timeout` for the child to end; nothing if it still runs.
    std::optional<ChildExit> waitFor(std::chrono::milliseconds timeout);
    // SIGTERM, then SIGKILL to its whole group once `grace` has passed; reaps it.
    ChildExit stop(std::chrono::milliseconds grace = defaultStopGrace);

    // What the child has written so far.
    std::string standardOutput() const;
    std::string standardError() const;

  private:
    void readOutput();
    void finish(ChildExit exit);

    std::vector<std::string> arguments_;
    pid_t pid_ = -1;
    int processHandle_ = -1;
    int outputPipe_ = -1;
    int errorPipe_ = -1;
    int readerWake_ = -1;
    std::optional<ChildExit> exit_;
    bool reaped_ = false;
    mutable std::mutex outputLock_;
    std::string output_;
    std::string error_;
    std::thread reader_;
};

}  // namespace quelvo::peers
