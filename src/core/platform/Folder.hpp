#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/FileDescriptor.hpp"

namespace quelvo {

// What a folder entry is, read without following a symbolic link.
struct FolderEntry {
    enum class Kind { regular, directory, symbolicLink, other };

    std::string name;
    Kind kind = Kind::other;
    std::uint64_t size = 0;  // bytes, for regular files
    std::chrono::system_clock::time_point modified;
    // The same device and inode are the same file or folder, wherever it stands now.
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint32_t permissions = 0;  // the mode's bits below the kind (07777)
    std::uint32_t owner = 0;
    std::uint32_t group = 0;
};

// An open folder through which stored data is inspected without ever following a symbolic link:
// every name is one component resolved relative to this folder, and a link where a file or a
// folder is expected is refused (ELOOP for a file, ENOTDIR for a folder) instead of read. Throws
// FileError.
class Folder {
  public:
    // Opens the folder at `path`; a symbolic link as its last component is refused.
    static Folder open(const std::filesystem::path& path);

    // Makes the folder `path`, which only its owner may enter; a folder already there is kept
    // as it is.
    static void makePrivate(const std::filesystem::path& path);
    // The same for a folder that must be new: one already there is EEXIST.
    static void makeNewPrivate(const std::filesystem::path& path);
    // Every missing folder on the way to `path`, each made private; existing ones stay.
    static void makePrivatePath(const std::filesystem::path& path);
    // Whether `path` itself (not a link to it) is a folder of this user's that nobody else may
    // enter.
    static bool isOwnPrivate(const std::filesystem::path& path);
    // The entry `path` names itself, a link not followed, or none when nothing of that name
    // exists.
    static std::optional<FolderEntry> entryAt(const std::filesystem::path& path);

    // Opens the sub-folder `name` of this folder.
    Folder folder(const std::string& name) const;

    // The whole content of the regular file `name`. A file larger than `maxBytes` is not read
    // (EFBIG); a link, a folder or a device is refused.
    std::string readFile(const std::string& name, std::size_t maxBytes) const;

    // The entry `name`, or none when nothing of that name exists.
    std::optional<FolderEntry> entry(const std::string& name) const;

    // Every entry except "." and "..", hidden ones included, in the order the file system gives.
    std::vector<FolderEntry> list() const;

    // Removes the entry `name`, a link itself rather than what it leads to; a folder is refused.
    // ENOENT when nothing of that name is there.
    void remove(const std::string& name) const;

    // Moves the entry `name` into the folder `into` under the same name, replacing what has that
    // name there; both folders on one file system.
    void moveTo(const std::string& name, const Folder& into) const;

    // Replaces the file `name` whole (as AtomicFile does) in this folder, never in whatever has
    // taken the folder's place since it was opened.
    void replaceFile(const std::string& name, std::string_view bytes) const;

    // None when a new file can be made in the folder at `path` (links followed) now, else the
    // errno that refuses it: a folder made read-only, or whose permissions went, say. Makes and
    // removes a hidden empty file.
    static std::optional<int> refusesNewFiles(const std::filesystem::path& path);

    const std::filesystem::path& path() const { return path_; }

  private:
    Folder(FileDescriptor fd, std::filesystem::path path);

    FileDescriptor fd_;
    std::filesystem::path path_;
};

}  // namespace quelvo
