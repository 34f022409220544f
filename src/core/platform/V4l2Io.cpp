/*
 * Hands each call on to the kernel and leaves errno for the caller.
 */
#include "platform/V4l2Io.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>

namespace quelvo {

int KernelV4l2Io::open(const std::string& devnode) {
    // O_NONBLOCK makes a dequeue with no filled buffer fail with EAGAIN instead of waiting;
    // O_NOFOLLOW refuses a devnode that is itself a symbolic link.
    return ::open(devnode.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW);
}

void KernelV4l2Io::close(int fd) {
    ::close(fd);
}

int KernelV4l2Io::ioctl(int fd, unsigned long request, void* argument) {
    int result;
    // A signal can cut the call short; it is simply made again.
    do {
        result = ::ioctl(fd, request, argument);
    } while (result == -1 && errno == EINTR);
    return result;
}

void* KernelV4l2Io::mmap(int fd, std::size_t length, off_t offset) {
    // MAP_SHARED, so that the driver's writes show here.
    return ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_SHARED, fd, offset);
}

void KernelV4l2Io::munmap(void* address, std::size_t length) {
    ::munmap(address, length);
}

int KernelV4l2Io::poll(int fd, int timeoutMs, short& events) {
    pollfd entry{fd, POLLIN, 0};
    const int result = ::poll(&entry, 1, timeoutMs);
    events = entry.revents;
    return result;
}

}  // namespace quelvo
