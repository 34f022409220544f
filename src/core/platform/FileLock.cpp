/*
 * Opens the file and tries flock once without waiting; either failure throws, so a constructed
 * lock is a held one.
 */
#include "platform/FileLock.hpp"

#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>

#include "platform/FileError.hpp"

namespace quelvo {

FileLock::FileLock(const std::filesystem::path& file)
    : file_(::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600)) {
    if (!file_.valid()) throw FileError("open", file, errno);
    int locked;
    // A signal may interrupt flock, which says nothing about the lock.
    do {
        locked = ::flock(file_.get(), LOCK_EX | LOCK_NB);
    } while (locked != 0 && errno == EINTR);
    if (locked != 0) throw FileError("lock", file, errno);
}

FileLock::~FileLock() {
    ::flock(file_.get(), LOCK_UN);
}

}  // namespace quelvo
