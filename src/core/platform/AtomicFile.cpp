/*
 * Puts whole files in place through a temporary and a rename, and reads them back. The public
 * writers lead to one routine that works relative to an open folder descriptor: it makes the
 * temporary, sets its mode, writes, flushes, closes, renames and then flushes the folder, in that
 * order. A guard object owns the temporary's name until the rename succeeds, so an exception on
 * the way unlinks it. Paths passed along beside a descriptor serve only for error messages.
 */
#include "platform/AtomicFile.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <random>
#include <string>
#include <utility>

#include "platform/FileDescriptor.hpp"
#include "platform/FileError.hpp"

namespace quelvo {
namespace {

// Removes the temporary unless the rename took it.
class TemporaryName {
  public:
    TemporaryName(int folderFd, std::string name) : folderFd_(folderFd), name_(std::move(name)) {}
    ~TemporaryName() {
        if (!name_.empty()) ::unlinkat(folderFd_, name_.c_str(), 0);
    }
    TemporaryName(const TemporaryName&) = delete;
    TemporaryName& operator=(const TemporaryName&) = delete;

    const std::string& name() const { return name_; }
    // Must follow a successful rename: the temporary's name is free again by then, and the
    // destructor could otherwise unlink a file that someone else has made under it.
    void release() { name_.clear(); }

  private:
    int folderFd_;
    std::string name_;
};

// A new hidden file beside `name` in the folder, under a name nobody else has taken.
std::pair<FileDescriptor, std::string> createTemporary(int folderFd, const std::string& name,
                                                       const std::filesystem::path& path) {
    static constexpr char letters[] =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    thread_local std::mt19937_64 random{std::random_device{}()};
    // The array's size counts the closing NUL: 62 characters make sizeof 63, so the last index
    // drawn is 61 and the NUL is never picked.
    std::uniform_int_distribution<std::size_t> pick(0, sizeof letters - 2);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string temporary = "." + name + ".";
        for (int i = 0; i < 6; ++i) temporary += letters[pick(random)];
        FileDescriptor fd(::openat(folderFd, temporary.c_str(),
                                   O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (fd.valid()) return {std::move(fd), std::move(temporary)};
        // Only a name already taken is worth another draw; a full disk or a missing permission
        // would fail the same way each time.
        if (errno != EEXIST) break;
    }
    throw FileError("create a temporary file for", path, errno);
}

}  // namespace

void AtomicFile::writeAll(int fd, std::string_view bytes, const std::filesystem::path& path) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            throw FileError("write", path, errno);
        }
        // After a short write of 4 bytes out of 10, the loop goes on with the remaining 6.
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

void AtomicFile::syncFolder(const std::filesystem::path& folder) {
    FileDescriptor folderFd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folderFd.get() < 0) throw FileError("open the folder", folder, errno);
    if (::fsync(folderFd.get()) != 0) throw FileError("flush the folder", folder, errno);
}

namespace {

void placeAtomically(int folderFd, const std::filesystem::path& folder, const std::string& name,
                     std::string_view bytes, mode_t mode, bool replace) {
    const std::filesystem::path path = folder / name;
    auto [file, temporaryName] = createTemporary(folderFd, name, path);
    TemporaryName temporary(folderFd, std::move(temporaryName));

    // Unlike the mode given to openat, this one is not narrowed by the process's umask, so the
    // file gets exactly `mode`.
    if (::fchmod(file.get(), mode) != 0) throw FileError("set the mode of", path, errno);
    AtomicFile::writeAll(file.get(), bytes, path);
    // Has to come before the rename, or a power cut could leave the final name on a file whose
    // content never reached the disk.
    if (::fsync(file.get()) != 0) throw FileError("flush", path, errno);
    // Closed by hand because some file systems report a failed write only here, while the old file
    // can still be kept.
    if (file.close() != 0) throw FileError("close", path, errno);
    // With RENAME_NOREPLACE the kernel tests for an existing target and renames in one step,
    // leaving no gap in which another process could make the file and lose it.
    const unsigned flags = replace ? 0 : RENAME_NOREPLACE;
    if (::renameat2(folderFd, temporary.name().c_str(), folderFd, name.c_str(), flags) != 0) {
        throw FileError(replace ? "replace" : "create", path, errno);
    }
    temporary.release();
    if (::fsync(folderFd) != 0) throw FileError("flush the folder of", path, errno);
}

void placeAtomically(const std::filesystem::path& path, std::string_view bytes, mode_t mode,
                     bool replace) {
    // A bare name such as "notes.txt" has an empty parent path, which open would reject, so the
    // current folder stands in.
    const std::filesystem::path folder =
        path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
    FileDescriptor folderFd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folderFd.get() < 0) throw FileError("open the folder", folder, errno);
    placeAtomically(folderFd.get(), folder, path.filename().string(), bytes, mode, replace);
}

}  // namespace

void AtomicFile::write(const std::filesystem::path& path, std::string_view bytes, mode_t mode) {
    placeAtomically(path, bytes, mode, true);
}

void AtomicFile::create(const std::filesystem::path& path, std::string_view bytes, mode_t mode) {
    placeAtomically(path, bytes, mode, false);
}

void AtomicFile::moveNew(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) != 0) {
        throw FileError("move into place", to, errno);
    }
}

// The descriptor stays the caller's: it is used here but not closed, and must be open for the
// whole call.
void AtomicFile::writeIn(int folderFd, const std::filesystem::path& folder, const std::string& name,
                         std::string_view bytes, mode_t mode) {
    placeAtomically(folderFd, folder, name, bytes, mode, true);
}

std::optional<std::string> AtomicFile::read(const std::filesystem::path& path) {
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!file.valid()) {
        // Absence is an ordinary answer here; other failures to open, such as a denied permission,
        // throw.
        if (errno == ENOENT) return std::nullopt;
        throw FileError("open", path, errno);
    }
    std::string bytes;
    char buffer[16384];
    for (;;) {
        const ssize_t count = ::read(file.get(), buffer, sizeof buffer);
        if (count < 0) {
            if (errno == EINTR) continue;
            throw FileError("read", path, errno);
        }
        // A count of zero is the end of the file, so an empty file gives an empty string, distinct
        // from the nullopt of a missing one.
        if (count == 0) return bytes;
        bytes.append(buffer, static_cast<std::size_t>(count));
    }
}

}  // namespace quelvo
