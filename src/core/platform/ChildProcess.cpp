/*
 * Starts a program with one end of a socket pair as its standard input and output, and ends it by
 * closing our end, killing the process and reaping it. Destruction and move assignment both go
 * through the same ending step, and a pid of -1 marks an object that owns no process.
 */
#include "platform/ChildProcess.hpp"

#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <utility>

extern char** environ;

namespace quelvo {

std::optional<ChildProcess> ChildProcess::start(const std::filesystem::path& program) {
    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return std::nullopt;
    FileDescriptor ours(pair[0]);
    // Our copy of the child's end closes on return, so a read on our end can see end-of-file once
    // the child's copies are gone.
    const FileDescriptor theirs(pair[1]);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // dup2 clears close-on-exec on the copies, so only these two reach the program.
    posix_spawn_file_actions_adddup2(&actions, theirs.get(), STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, theirs.get(), STDOUT_FILENO);
    const std::string path = program.string();
    char* arguments[] = {const_cast<char*>(path.c_str()), nullptr};
    pid_t pid = -1;
    const int spawned = ::posix_spawn(&pid, path.c_str(), &actions, nullptr, arguments, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return std::nullopt;
    return ChildProcess(pid, std::move(ours));
}

ChildProcess::ChildProcess(pid_t pid, FileDescriptor socket)
    : pid_(pid), socket_(std::move(socket)) {}

ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)), socket_(std::move(other.socket_)) {}

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
    if (this != &other) {
        end();
        pid_ = std::exchange(other.pid_, -1);
        socket_ = std::move(other.socket_);
    }
    return *this;
}

ChildProcess::~ChildProcess() {
    end();
}

void ChildProcess::end() {
    socket_ = FileDescriptor();
    // A moved-from or ended object stops here; kill with -1 would signal every process we may
    // signal.
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    // A signal can interrupt the wait, so it is retried until the child is reaped.
    while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
}

}  // namespace quelvo
