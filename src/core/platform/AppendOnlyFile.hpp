#pragma once

#include <filesystem>
#include <string_view>

#include "platform/FileDescriptor.hpp"

namespace quelvo {

// A file of records that each survive a crash on their own: made new and private, and every
// record added whole or not at all, on the storage device before `append` returns. Throws
// FileError.
class AppendOnlyFile {
  public:
    // Makes the file at `path`, readable and writable by its owner only. Anything already there
    // is never opened, a link included: EEXIST.
    static AppendOnlyFile createNew(const std::filesystem::path& path);

    // Adds `bytes` after the records before them and flushes them to disk. When they do not all
    // fit (a full disk), what was written of them is taken back and the file ends as it did.
    void append(std::string_view bytes);

    const std::filesystem::path& path() const { return path_; }

  private:
    AppendOnlyFile(FileDescriptor fd, std::filesystem::path path);

    FileDescriptor fd_;
    std::filesystem::path path_;
};

}  // namespace quelvo
