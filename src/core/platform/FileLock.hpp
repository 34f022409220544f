#pragma once

#include <filesystem>

#include "platform/FileDescriptor.hpp"

namespace quelvo {

// A file locked exclusively for as long as this lives, never waited for. The lock is flock's,
// which belongs to the open file: a second opening in this same process is refused like another
// process, where a record lock would let it in.
class FileLock {
  public:
    // Opens `file` (made owner-only when missing, never through a symbolic link) and locks it.
    // Throws FileError; its errno is EWOULDBLOCK when someone else holds the lock.
    explicit FileLock(const std::filesystem::path& file);
    // Unlocks, then closes.
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

  private:
    FileDescriptor file_;
};

}  // namespace quelvo
