#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>

namespace quelvo {

// The few system calls a V4L2 camera makes, so that tests can stand in for a driver. Every
// call answers like the system call it names: -1 (or MAP_FAILED) with errno set on failure.
class V4l2Io {
  public:
    virtual ~V4l2Io() = default;
    virtual int open(const std::string& devnode) = 0;
    virtual void close(int fd) = 0;
    virtual int ioctl(int fd, unsigned long request, void* argument) = 0;
    virtual void* mmap(int fd, std::size_t length, off_t offset) = 0;
    virtual void munmap(void* address, std::size_t length) = 0;
    // Waits up to timeoutMs for the fd to become readable; answers the returned events.
    virtual int poll(int fd, int timeoutMs, short& events) = 0;
};

class KernelV4l2Io final : public V4l2Io {
  public:
    int open(const std::string& devnode) override;
    void close(int fd) override;
    int ioctl(int fd, unsigned long request, void* argument) override;
    void* mmap(int fd, std::size_t length, off_t offset) override;
    void munmap(void* address, std::size_t length) override;
    int poll(int fd, int timeoutMs, short& events) override;
};

}  // namespace quelvo
