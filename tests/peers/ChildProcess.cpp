/*
 * Starts a program with its output on two pipes, gathers that output on a reader thread and ends
 * the program together with its process group. The constructor sets up pipes, process, pidfd and
 * wake eventfd before it starts readOutput(), which appends to the two buffers under outputLock_.
 * waitFor() notices the end without reaping and calls finish(), which stores the exit and joins
 * the reader, so the captured output no longer changes after that. stop() then kills the group and
 * reaps, in that order, and the destructor relies on it before it closes any descriptor.
 */
#include "peers/ChildProcess.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <system_error>

extern char** environ;

namespace quelvo::peers {
namespace {

using Clock = std::chrono::steady_clock;

void closeDescriptor(int& descriptor) {
    if (descriptor >= 0) close(descriptor);
    descriptor = -1;
}

std::string commandLine(const std::vector<std::string>& arguments) {
    std::string line;
    for (const std::string& argument : arguments) {
        if (!line.empty()) line += ' ';
        line += argument;
    }
    return line;
}

[[noreturn]] void failStart(const std::vector<std::string>& arguments, int error) {
    throw ChildProcessError("cannot start " + commandLine(arguments) + ": " + std::strerror(error));
}

// Reads what is waiting on a non-blocking pipe; false once the writers have all closed it.
bool drain(int descriptor, std::mutex& lock, std::string& into) {
    std::array<char, 16384> buffer{};
    for (;;) {
        const ssize_t n = read(descriptor, buffer.data(), buffer.size());
        if (n > 0) {
            std::lock_guard guard(lock);
            into.append(buffer.data(), static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        // EAGAIN means the pipe is empty but still has a writer. A read of 0 bytes is its end, and
        // any other error is treated as the end too.
        return n < 0 && errno == EAGAIN;
    }
}

// The entry of a process that ended after it was opened reads as an error (ESRCH), which a
// stream would throw; either way the process is gone.
std::string readProcessEntry(const std::filesystem::path& path) {
    const int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) return {};
    std::array<char, 4096> buffer{};
    const ssize_t count = read(descriptor, buffer.data(), buffer.size());
    close(descriptor);
    return count > 0 ? std::string(buffer.data(), std::size_t(count)) : std::string();
}

// The state and process group from /proc/<pid>/stat ("pid (comm) state ppid pgrp ..."); the
// command name may hold spaces and parentheses, so fields are counted from its last ')'.
bool runsInGroup(const std::filesystem::path& statPath, pid_t group) {
    const std::string stat = readProcessEntry(statPath);
    const std::size_t close = stat.rfind(')');
    if (close == std::string::npos) return false;
    // For "41 (a) b) S 7 40 ..." the rest is " S 7 40 ...", which gives state S, parent 7 and
    // group 40. A vanished process gives an empty text and was sorted out above.
    std::istringstream fields(stat.substr(close + 1));
    char state = 0;
    pid_t parent = 0;
    pid_t processGroup = 0;
    fields >> state >> parent >> processGroup;
    return fields && processGroup == group && state != 'Z' && state != 'X';
}

bool processGroupRuns(pid_t group) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        if (runsInGroup(entry.path() / "stat", group)) return true;
    }
    return false;
}

}  // namespace

bool processGroupEnds(pid_t group, std::chrono::milliseconds timeout) {
    const Clock::time_point deadline = Clock::now() + timeout;
    while (processGroupRuns(group)) {
        if (Clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

namespace {

// The test's environment with `changes` applied: "NAME=value" replaces or adds, "NAME" removes.
std::vector<std::string> childEnvironment(const std::vector<std::string>& changes) {
    // Gives "HOME" for "HOME=/x" and also for a bare "HOME", where find() returns npos and
    // substr() takes it all.
    auto nameOf = [](const std::string& entry) { return entry.substr(0, entry.find('=')); };
    std::vector<std::string> result;
    for (char** entry = environ; *entry; ++entry) {
        const std::string inherited = *entry;
        const bool changed = std::any_of(changes.begin(), changes.end(), [&](const auto& change) {
            return nameOf(change) == nameOf(inherited);
        });
        if (!changed) result.push_back(inherited);
    }
    for (const std::string& change : changes) {
        if (change.find('=') != std::string::npos) result.push_back(change);
    }
    return result;
}

// A pipe that already holds all of `input` and has no writer left, so the child reads `input`
// and then its end; -1 (standard input from /dev/null) when there is nothing to read.
int inputHolding(const std::vector<std::string>& arguments, const std::string& input) {
    if (input.empty()) return -1;
    int ends[2];
    // Nobody reads yet, so a blocking write of too much input would never return. With O_NONBLOCK
    // it comes back short: 70000 bytes into a 65536-byte pipe write 65536, and the check below
    // throws.
    if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) failStart(arguments, errno);
    const ssize_t written = write(ends[1], input.data(), input.size());
    close(ends[1]);
    if (written != static_cast<ssize_t>(input.size())) {
        close(ends[0]);
        throw ChildProcessError("cannot start " + commandLine(arguments) + ": its input of " +
                                std::to_string(input.size()) + " bytes does not fit in a pipe");
    }
    // The child's end blocks as a plain standard input does.
    fcntl(ends[0], F_SETFL, 0);
    return ends[0];
}

}  // namespace

ChildProcess::ChildProcess(std::vector<std::string> arguments,
                           const std::vector<std::string>& environment, const std::string& input)
    : arguments_(std::move(arguments)) {
    if (arguments_.empty()) throw ChildProcessError("cannot start a child without a program");
    std::vector<std::string> environmentEntries = childEnvironment(environment);
    std::vector<char*> envp;
    for (std::string& entry : environmentEntries) envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::vector<char*> argv;
    for (std::string& argument : arguments_) argv.push_back(argument.data());
    argv.push_back(nullptr);

    int output[2];
    int error[2];
    // Close-on-exec keeps these ends out of other programs the test starts meanwhile; the copies
    // dup2 makes for the child do not carry the flag.
    if (pipe2(output, O_CLOEXEC) != 0) failStart(arguments_, errno);
    if (pipe2(error, O_CLOEXEC) != 0) {
        // close() may overwrite errno, so it is saved first.
        const int failure = errno;
        close(output[0]);
        close(output[1]);
        failStart(arguments_, failure);
    }
    int inputPipe = -1;
    try {
        inputPipe = inputHolding(arguments_, input);
    } catch (...) {
        // A constructor that throws runs no destructor, so what is open must be closed by hand
        // here and on the failures below.
        for (int descriptor : {output[0], output[1], error[0], error[1]}) close(descriptor);
        throw;
    }

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (inputPipe >= 0) {
        posix_spawn_file_actions_adddup2(&actions, inputPipe, STDIN_FILENO);
    } else {
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    }
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, error[1], STDERR_FILENO);
    // The actions run in the order they were added: the pipes reach 0, 1 and 2 first, and only
    // then is everything from 3 up closed. The other way round there would be nothing left to
    // duplicate.
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t signals;
    sigemptyset(&signals);
    // An empty mask and default handlers keep the child from inheriting what the test blocks or
    // ignores; a blocked SIGTERM would make stop() sit out its whole grace.
    posix_spawnattr_setsigmask(&attributes, &signals);
    sigfillset(&signals);
    posix_spawnattr_setsigdefault(&attributes, &signals);
    // Group 0 means a new group numbered like the child's pid, which is why kill(-pid_) reaches
    // the child and its descendants in that group.
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(
        &attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    const int spawned =
        posix_spawnp(&pid_, argv[0], &actions, &attributes, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    // The test must give up its own write ends, or the pipes would never report their end while it
    // holds them.
    close(output[1]);
    close(error[1]);
    closeDescriptor(inputPipe);
    outputPipe_ = output[0];
    errorPipe_ = error[0];
    if (spawned != 0) {
        closeDescriptor(outputPipe_);
        closeDescriptor(errorPipe_);
        failStart(arguments_, spawned);
    }
    fcntl(outputPipe_, F_SETFL, O_NONBLOCK);
    fcntl(errorPipe_, F_SETFL, O_NONBLOCK);
    // The pidfd turns readable when the child ends, which lets waitFor() sleep in poll() with a
    // timeout.
    processHandle_ = static_cast<int>(syscall(SYS_pidfd_open, pid_, 0));
    readerWake_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (processHandle_ < 0 || readerWake_ < 0) {
        const int failure = errno;
        kill(-pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        closeDescriptor(outputPipe_);
        closeDescriptor(errorPipe_);
        closeDescriptor(processHandle_);
        closeDescriptor(readerWake_);
        failStart(arguments_, failure);
    }
    // Started last, since an exception after it would destroy a joinable thread and terminate the
    // test.
    reader_ = std::thread([this] { readOutput(); });
}

ChildProcess::~ChildProcess() {
    stop();
    closeDescriptor(outputPipe_);
    closeDescriptor(errorPipe_);
    closeDescriptor(readerWake_);
    closeDescriptor(processHandle_);
}

ChildOutcome ChildProcess::run(std::vector<std::string> arguments,
                               std::chrono::milliseconds timeout,
                               const std::vector<std::string>& environment) {
    ChildProcess child(std::move(arguments), environment);
    if (!child.waitFor(timeout)) {
        child.stop();
        throw ChildProcessError(commandLine(child.arguments()) + " did not finish within " +
                                std::to_string(timeout.count()) +
                                " ms; it wrote: " + child.standardError());
    }
    // The exit is already stored, so this skips SIGTERM and the grace and only clears the group
    // and reaps.
    const ChildExit exit = child.stop();
    return {exit, child.standardOutput(), child.standardError()};
}

bool ChildProcess::hasExited() {
    return waitFor(std::chrono::milliseconds(0)).has_value();
}

// Looks at the exit with WNOWAIT, so the pid (and the group it names) stays ours until stop()
// reaps it: signalling the group can then never reach a stranger that took the number.
std::optional<ChildExit> ChildProcess::waitFor(std::chrono::milliseconds timeout) {
    const Clock::time_point deadline = Clock::now() + timeout;
    while (!exit_) {
        siginfo_t info{};
        if (waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) != 0) {
            throw std::system_error(errno, std::generic_category(), "waitid");
        }
        // With WNOHANG a running child also gives 0, and si_pid left at 0 tells the two apart.
        if (info.si_pid != 0) {
            ChildExit exit;
            // si_status is the exit code after a normal end and the signal number otherwise:
            // exit(3) gives {3, 0}, SIGKILL gives {-1, 9}.
            if (info.si_code == CLD_EXITED) {
                exit.code = info.si_status;
            } else {
                exit.signal = info.si_status;
            }
            finish(exit);
            break;
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) break;
        pollfd handle{processHandle_, POLLIN, 0};
        // The cast cuts 7.9 ms to 7, so one is added to keep the poll from timing out before the
        // deadline.
        poll(&handle, 1, static_cast<int>(left.count()) + 1);
    }
    return exit_;
}

ChildExit ChildProcess::stop(std::chrono::milliseconds grace) {
    // After reaping, the number may belong to another process, so a second call must not signal
    // it.
    if (reaped_) return *exit_;
    if (!hasExited()) {
        // Only the child gets SIGTERM, so it can end its own helpers in order before the group is
        // killed.
        kill(pid_, SIGTERM);
        waitFor(grace);
    }
    // Whatever the child started and left behind goes with it.
    kill(-pid_, SIGKILL);
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    reaped_ = true;
    // Empty only if the child outlived the grace; the status then comes from waitpid().
    if (!exit_) {
        finish(WIFEXITED(status) ? ChildExit{WEXITSTATUS(status), 0}
                                 : ChildExit{-1, WTERMSIG(status)});
    }
    return *exit_;
}

std::string ChildProcess::standardOutput() const {
    std::lock_guard guard(outputLock_);
    return output_;
}

std::string ChildProcess::standardError() const {
    std::lock_guard guard(outputLock_);
    return error_;
}

void ChildProcess::readOutput() {
    std::array<pollfd, 3> watched{
        {{outputPipe_, POLLIN, 0}, {errorPipe_, POLLIN, 0}, {readerWake_, POLLIN, 0}}};
    std::array<std::string*, 2> buffers{&output_, &error_};
    // poll() skips entries with a negative descriptor, so a stream that has ended is set to -1,
    // and the thread ends by itself when both are.
    while (watched[0].fd >= 0 || watched[1].fd >= 0) {
        if (poll(watched.data(), watched.size(), -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        // The wake comes after the child's end, so all it wrote is already in the pipes: both are
        // drained once more, whatever poll() said of them, and the loop ends.
        const bool woken = (watched[2].revents & POLLIN) != 0;
        for (std::size_t i = 0; i < buffers.size(); ++i) {
            if (watched[i].fd < 0) continue;
            if (!woken && watched[i].revents == 0) continue;
            if (!drain(watched[i].fd, outputLock_, *buffers[i])) watched[i].fd = -1;
        }
        if (woken) break;
    }
}

// The child has ended: take what it wrote (a grandchild may still hold the pipes open, so the
// reader drains what is there instead of waiting for the end of the pipes).
void ChildProcess::finish(ChildExit exit) {
    exit_ = exit;
    const std::uint64_t one = 1;
    if (write(readerWake_, &one, sizeof one) < 0) {
        // A full counter still wakes the reader.
    }
    if (reader_.joinable()) reader_.join();
}

}  // namespace quelvo::peers
