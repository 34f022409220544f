#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>

#include "platform/FileDescriptor.hpp"

namespace quelvo {

// A program run in a process of its own that speaks over one socket, its standard input and
// output. Ending it, or letting it go, kills the process and waits for it, so that a process
// that stopped answering never outlives its owner and leaves no zombie behind.
class ChildProcess {
  public:
    // Starts `program` with no arguments and this process's environment; none when the socket
    // or the process cannot be made.
    static std::optional<ChildProcess> start(const std::filesystem::path& program);

    ChildProcess(ChildProcess&& other) noexcept;
    ChildProcess& operator=(ChildProcess&& other) noexcept;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ~ChildProcess();

    // Our end of the socket.
    int socket() const { return socket_.get(); }

  private:
    ChildProcess(pid_t pid, FileDescriptor socket);
    void end();

    pid_t pid_ = -1;
    FileDescriptor socket_;
};

}  // namespace quelvo
