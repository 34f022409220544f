/*
 * Looks up, reads, moves and replaces entries relative to an open folder descriptor, so these stay
 * in that folder even when its path is renamed or replaced meanwhile. Methods that take a name
 * check it with requirePlainName first and then go through the descriptor; the stored path builds
 * messages and the paths of sub-folders. Failures are thrown as FileError, but a missing entry is
 * an empty answer from entry() and entryAt(), and refusesNewFiles() returns the errno.
 */
#include "platform/Folder.hpp"

#include <algorithm>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <memory>

#include "platform/AtomicFile.hpp"
#include "platform/FileError.hpp"

namespace quelvo {
namespace {

// O_NOFOLLOW concerns the last component alone; links earlier in a path given to open() are still
// followed.
constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// Only a plain name keeps a lookup inside the folder.
void requirePlainName(const std::string& name, const std::filesystem::path& folder) {
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos) {
        throw FileError("look up", folder / name, EINVAL);
    }
}

FolderEntry::Kind kindOf(mode_t mode) {
    if (S_ISREG(mode)) return FolderEntry::Kind::regular;
    if (S_ISDIR(mode)) return FolderEntry::Kind::directory;
    if (S_ISLNK(mode)) return FolderEntry::Kind::symbolicLink;
    return FolderEntry::Kind::other;
}

FolderEntry entryFrom(const std::string& name, const struct stat& status) {
    FolderEntry entry;
    entry.name = name;
    entry.kind = kindOf(status.st_mode);
    // Other kinds keep size 0, whatever st_size says of them.
    if (entry.kind == FolderEntry::Kind::regular) {
        entry.size = static_cast<std::uint64_t>(status.st_size);
    }
    entry.modified = std::chrono::system_clock::time_point(
        std::chrono::duration_cast<std::chrono::system_clock::duration>(
            std::chrono::seconds(status.st_mtim.tv_sec) +
            std::chrono::nanoseconds(status.st_mtim.tv_nsec)));
    entry.device = static_cast<std::uint64_t>(status.st_dev);
    entry.inode = static_cast<std::uint64_t>(status.st_ino);
    // Drops the file type bits: 0100644 becomes 0644.
    entry.permissions = status.st_mode & 07777;
    entry.owner = status.st_uid;
    entry.group = status.st_gid;
    return entry;
}

}  // namespace

Folder::Folder(FileDescriptor fd, std::filesystem::path path)
    : fd_(std::move(fd)), path_(std::move(path)) {}

Folder Folder::open(const std::filesystem::path& path) {
    FileDescriptor fd(::open(path.c_str(), kFolderFlags));
    if (!fd.valid()) throw FileError("open the folder", path, errno);
    return Folder(std::move(fd), path);
}

void Folder::makePrivate(const std::filesystem::path& path) {
    // EEXIST passes without a look at what is there or who may enter it; isOwnPrivate() answers
    // that.
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
        throw FileError("create the folder", path, errno);
    }
}

void Folder::makeNewPrivate(const std::filesystem::path& path) {
    // mkdir both tests and creates in one step, so two callers cannot both believe they made the
    // folder.
    if (::mkdir(path.c_str(), 0700) != 0) throw FileError("create the folder", path, errno);
}

void Folder::makePrivatePath(const std::filesystem::path& path) {
    std::filesystem::path prefix;
    // For /a/b the prefixes are /, /a and /a/b in turn; a parent has to exist before its child can
    // be made.
    for (const auto& part : path) {
        prefix /= part;
        makePrivate(prefix);
    }
}

bool Folder::isOwnPrivate(const std::filesystem::path& path) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0) throw FileError("inspect", path, errno);
    // Any group or other bit fails the test: 0700 passes, 0750 does not. A link is no directory to
    // lstat, so it gives false, while a missing path throws.
    return S_ISDIR(status.st_mode) && status.st_uid == ::getuid() &&
           (status.st_mode & (S_IRWXG | S_IRWXO)) == 0;
}

std::optional<FolderEntry> Folder::entryAt(const std::filesystem::path& path) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0) {
        if (errno == ENOENT) return std::nullopt;
        throw FileError("read the attributes of", path, errno);
    }
    return entryFrom(path.filename().string(), status);
}

Folder Folder::folder(const std::string& name) const {
    requirePlainName(name, path_);
    FileDescriptor fd(::openat(fd_.get(), name.c_str(), kFolderFlags));
    if (!fd.valid()) throw FileError("open the folder", path_ / name, errno);
    return Folder(std::move(fd), path_ / name);
}

std::string Folder::readFile(const std::string& name, std::size_t maxBytes) const {
    requirePlainName(name, path_);
    const std::filesystem::path filePath = path_ / name;
    // O_NONBLOCK so that a FIFO planted under the name cannot stall the read.
    FileDescriptor fd(
        ::openat(fd_.get(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!fd.valid()) throw FileError("open", filePath, errno);
    struct stat status {};
    // Asked of the open descriptor rather than the name, so the checks and the read concern the
    // same file even if the name is given to another one meanwhile.
    if (::fstat(fd.get(), &status) != 0) throw FileError("read the size of", filePath, errno);
    if (!S_ISREG(status.st_mode)) throw FileError("read", filePath, "it is not a regular file");
    if (static_cast<std::uint64_t>(status.st_size) > maxBytes) {
        throw FileError("read", filePath, EFBIG);
    }

    // Room for the size fstat gave and one byte more, not for the cap: a cap of many megabytes
    // over a file of a few kilobytes would be cleared and freed on every read. A file that grew
    // since is read on, to one byte past the cap, so that it is still refused.
    std::string bytes(static_cast<std::size_t>(status.st_size) + 1, '\0');
    std::size_t filled = 0;
    while (true) {
        // With 100 bytes at fstat and a cap of 150, the buffer starts at 101. An unchanged file
        // leaves one byte free, and the next read returns 0 without growing it. A file that grew
        // fills it, the buffer becomes min(202, 151) = 151, and once that is full too the loop
        // stops with filled above the cap.
        if (filled == bytes.size()) {
            if (bytes.size() > maxBytes) break;
            bytes.resize(std::min(2 * bytes.size(), maxBytes + 1));
        }
        const ssize_t count = ::read(fd.get(), bytes.data() + filled, bytes.size() - filled);
        if (count < 0) {
            if (errno == EINTR) continue;
            throw FileError("read", filePath, errno);
        }
        if (count == 0) break;
        filled += static_cast<std::size_t>(count);
    }
    if (filled > maxBytes) throw FileError("read", filePath, EFBIG);
    // Cuts off the spare zero bytes, so the string is exactly what was read.
    bytes.resize(filled);
    return bytes;
}

std::optional<FolderEntry> Folder::entry(const std::string& name) const {
    requirePlainName(name, path_);
    struct stat status {};
    if (::fstatat(fd_.get(), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno == ENOENT) return std::nullopt;
        throw FileError("read the attributes of", path_ / name, errno);
    }
    return entryFrom(name, status);
}

void Folder::remove(const std::string& name) const {
    requirePlainName(name, path_);
    // Flag 0 makes unlinkat refuse directories; AT_REMOVEDIR would be needed for those.
    if (::unlinkat(fd_.get(), name.c_str(), 0) != 0) throw FileError("remove", path_ / name, errno);
}

void Folder::moveTo(const std::string& name, const Folder& into) const {
    requirePlainName(name, path_);
    if (::renameat(fd_.get(), name.c_str(), into.fd_.get(), name.c_str()) != 0) {
        throw FileError("move", path_ / name, errno);
    }
}

void Folder::replaceFile(const std::string& name, std::string_view bytes) const {
    requirePlainName(name, path_);
    AtomicFile::writeIn(fd_.get(), path_, name, bytes);
}

std::optional<int> Folder::refusesNewFiles(const std::filesystem::path& path) {
    // O_PATH needs no read permission on the folder, so one that may be written but not listed is
    // still probed.
    const FileDescriptor folder(::open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!folder.valid()) return errno;
    static std::atomic<unsigned> probes{0};
    // The process number separates processes, and the atomic counter separates threads and
    // repeated calls within one.
    const std::string probe =
        ".quelvo-probe-" + std::to_string(::getpid()) + "-" + std::to_string(++probes);
    // Really creating a file also meets refusals that permission bits don't show, such as a file
    // system mounted read-only.
    const int fd = ::openat(folder.get(), probe.c_str(),
                            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        // One left by an earlier process of this number: a folder that took files.
        if (errno == EEXIST) return std::nullopt;
        return errno;
    }
    ::close(fd);
    ::unlinkat(folder.get(), probe.c_str(), 0);
    return std::nullopt;
}

std::vector<FolderEntry> Folder::list() const {
    // fdopendir takes over the descriptor it is given, so it gets a copy positioned at the start.
    const int copy = ::openat(fd_.get(), ".", kFolderFlags);
    if (copy < 0) throw FileError("list", path_, errno);
    std::unique_ptr<DIR, int (*)(DIR*)> directory(::fdopendir(copy), ::closedir);
    if (!directory) {
        // On failure fdopendir has not taken the copy, so it is closed here, and errno is saved
        // first because close may change it.
        const int error = errno;
        ::close(copy);
        throw FileError("list", path_, error);
    }

    std::vector<FolderEntry> entries;
    for (;;) {
        // readdir returns null both at the end and on an error, and only errno tells them apart.
        // It is cleared on every turn because the entry() look-up below may have left ENOENT in
        // it.
        errno = 0;
        const dirent* item = ::readdir(directory.get());
        if (item == nullptr) {
            if (errno != 0) throw FileError("list", path_, errno);
            break;
        }
        const std::string name = item->d_name;
        if (name == "." || name == "..") continue;
        // An entry removed between the listing and this look-up is simply gone.
        if (auto found = entry(name)) entries.push_back(std::move(*found));
    }
    return entries;
}

}  // namespace quelvo
