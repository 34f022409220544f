#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace quelvo {

// Replaces a file so that a reader, a crash or a full disk never leaves half of it: the bytes go
// to a hidden temporary in the same folder (its mode set before any content), which is flushed
// to disk and then renamed over the target; the folder is flushed last so the rename survives a
// power cut. On any failure the temporary is removed and the old file stays whole. Throws
// FileError.
class AtomicFile {
  public:
    static void write(const std::filesystem::path& path, std::string_view bytes,
                      mode_t mode = 0644);
    // The same, for a file that must not exist yet: when one does (even one made a moment ago
    // by another process), nothing is replaced and FileError carries EEXIST.
    static void create(const std::filesystem::path& path, std::string_view bytes,
                       mode_t mode = 0644);
    // Moves the finished file at `from` to `to`, where nothing may have that name yet: when
    // something does (a link included), nothing moves and FileError carries EEXIST. Both on one
    // file system, else EXDEV.
    static void moveNew(const std::filesystem::path& from, const std::filesystem::path& to);
    // The same as `write`, for the file `name` in the folder open as `folderFd` (at `folder`, as
    // errors name it): whatever has taken the folder's place since it was opened is never
    // written through.
    static void writeIn(int folderFd, const std::filesystem::path& folder, const std::string& name,
                        std::string_view bytes, mode_t mode = 0644);

    // Writes every byte to `fd`, again after a short or interrupted write. Throws FileError
    // naming `path`.
    static void writeAll(int fd, std::string_view bytes, const std::filesystem::path& path);
    // Flushes the folder's entries to disk, so that a file created or renamed in it survives a
    // power cut. Throws FileError.
    static void syncFolder(const std::filesystem::path& folder);

    // The whole content of the file at `path`, or none when it does not exist. Throws FileError.
    static std::optional<std::string> read(const std::filesystem::path& path);
};

}  // namespace quelvo
