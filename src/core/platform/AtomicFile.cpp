#include "platform/AtomicFile.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "platform/FileDescriptor.hpp"
#include "platform/FileError.hpp"

namespace quelvo {
namespace {

// Removes the temporary unless the rename took it.
class TemporaryName {
  public:
    explicit TemporaryName(std::string path) : path_(std::move(path)) {}
    ~TemporaryName() {
        if (!path_.empty()) ::unlink(path_.c_str());
    }
    TemporaryName(const TemporaryName&) = delete;
    TemporaryName& operator=(const TemporaryName&) = delete;

    const std::string& path() const { return path_; }
    void release() { path_.clear(); }

  private:
    std::string path_;
};

}  // namespace

void AtomicFile::writeAll(int fd, std::string_view bytes, const std::filesystem::path& path) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            throw FileError("write", path, errno);
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

void AtomicFile::syncFolder(const std::filesystem::path& folder) {
    FileDescriptor folderFd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folderFd.get() < 0) throw FileError("open the folder", folder, errno);
    if (::fsync(folderFd.get()) != 0) throw FileError("flush the folder", folder, errno);
}

namespace {

void placeAtomically(const std::filesystem::path& path, std::string_view bytes, mode_t mode,
                     bool replace) {
    const std::filesystem::path folder =
        path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
    FileDescriptor folderFd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folderFd.get() < 0) throw FileError("open the folder", folder, errno);

    std::string pattern = (folder / ("." + path.filename().string() + ".XXXXXX")).string();
    FileDescriptor file(::mkostemp(pattern.data(), O_CLOEXEC));
    if (file.get() < 0) throw FileError("create a temporary file for", path, errno);
    TemporaryName temporary(pattern);

    if (::fchmod(file.get(), mode) != 0) throw FileError("set the mode of", path, errno);
    AtomicFile::writeAll(file.get(), bytes, path);
    if (::fsync(file.get()) != 0) throw FileError("flush", path, errno);
    if (file.close() != 0) throw FileError("close", path, errno);
    const unsigned flags = replace ? 0 : RENAME_NOREPLACE;
    if (::renameat2(AT_FDCWD, temporary.path().c_str(), AT_FDCWD, path.c_str(), flags) != 0) {
        throw FileError(replace ? "replace" : "create", path, errno);
    }
    temporary.release();
    if (::fsync(folderFd.get()) != 0) throw FileError("flush the folder of", path, errno);
}

}  // namespace

void AtomicFile::write(const std::filesystem::path& path, std::string_view bytes, mode_t mode) {
    placeAtomically(path, bytes, mode, true);
}

void AtomicFile::create(const std::filesystem::path& path, std::string_view bytes, mode_t mode) {
    placeAtomically(path, bytes, mode, false);
}

std::optional<std::string> AtomicFile::read(const std::filesystem::path& path) {
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!file.valid()) {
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
        if (count == 0) return bytes;
        bytes.append(buffer, static_cast<std::size_t>(count));
    }
}

}  // namespace quelvo
