/*
 * Mounts a throwaway file system on a fresh temporary directory and takes it down again when the
 * owning object is destroyed. Both factories give either a mounted object or none with a reason in
 * `refusal`, after removing what they had put on disk. The object's paths and its frozen flag
 * decide what the destructor still has to undo. Failures outside mounting, such as no temporary
 * directory or a refused freeze, throw instead.
 */
#include "peers/ScratchFilesystem.hpp"

#include <fcntl.h>
#include <linux/fs.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <stdexcept>
#include <system_error>
#include <utility>

#include "peers/ChildProcess.hpp"

namespace quelvo::peers {

namespace {

constexpr std::chrono::milliseconds toolTimeout{30000};

std::filesystem::path makeMountPoint() {
    std::string pattern = (std::filesystem::temp_directory_path() / "quelvo-fs.XXXXXX").string();
    // mkdtemp replaces the X's in place, so `pattern` holds the real directory name afterwards.
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::system_error(errno, std::generic_category(), "mkdtemp");
    }
    return pattern;
}

// A tool that cannot be run or overruns the timeout by throwing ends as a refusal too, so callers
// handle one kind of failure.
bool runTool(std::vector<std::string> arguments, std::string& refusal) {
    try {
        const ChildOutcome outcome = ChildProcess::run(arguments, toolTimeout);
        if (outcome.exit.succeeded()) return true;
        refusal = arguments.front() + " failed: " + outcome.standardError;
    } catch (const std::exception& failure) {
        refusal = failure.what();
    }
    return false;
}

void ioctlOn(const std::filesystem::path& path, unsigned long request, const char* what) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) throw std::system_error(errno, std::generic_category(), what);
    int argument = 0;
    const int status = ::ioctl(fd, request, &argument);
    // close may overwrite errno, so the ioctl's own error is kept first.
    const int saved = errno;
    ::close(fd);
    if (status != 0) throw std::system_error(saved, std::generic_category(), what);
}

}  // namespace

ScratchFilesystem::ScratchFilesystem(std::filesystem::path mountPoint, std::filesystem::path image)
    : mountPoint_(std::move(mountPoint)), image_(std::move(image)) {}

// Emptying the source's path makes its destructor return early; otherwise the moved-from object
// would unmount the directory the new one now owns.
ScratchFilesystem::ScratchFilesystem(ScratchFilesystem&& other) noexcept
    : mountPoint_(std::exchange(other.mountPoint_, {})),
      image_(std::exchange(other.image_, {})),
      frozen_(std::exchange(other.frozen_, false)) {}

std::optional<ScratchFilesystem> ScratchFilesystem::tmpfs(std::uint64_t bytes,
                                                          std::string& refusal) {
    const auto mountPoint = makeMountPoint();
    const std::string options = "size=" + std::to_string(bytes);
    if (::mount("tmpfs", mountPoint.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
        refusal = std::string("mounting a tmpfs is not permitted here: ") + std::strerror(errno);
        std::filesystem::remove(mountPoint);
        return std::nullopt;
    }
    return ScratchFilesystem(mountPoint, {});
}

std::optional<ScratchFilesystem> ScratchFilesystem::ext4(std::uint64_t bytes,
                                                         std::string& refusal) {
    const auto mountPoint = makeMountPoint();
    const auto image = mountPoint.string() + ".img";
    // The chain stops at the first failing step, so `refusal` names that one. The image lies
    // beside the mount point, not in it, where the mount would hide it.
    const bool made = runTool({"truncate", "-s", std::to_string(bytes), image}, refusal) &&
                      runTool({"mkfs.ext4", "-q", "-F", image}, refusal) &&
                      runTool({"mount", "-o", "loop", image, mountPoint.string()}, refusal);
    if (!made) {
        std::filesystem::remove(image);
        std::filesystem::remove(mountPoint);
        return std::nullopt;
    }
    return ScratchFilesystem(mountPoint, image);
}

ScratchFilesystem::~ScratchFilesystem() {
    if (mountPoint_.empty()) return;
    // A frozen file system keeps its writers blocked, so it is released before the mount is
    // detached.
    if (frozen_) thaw();
    // Lazily, so that a writer still finishing its file does not keep the mount alive.
    ::umount2(mountPoint_.c_str(), MNT_DETACH);
    // A destructor must not throw, so leftovers that cannot be removed are ignored.
    std::error_code ignored;
    std::filesystem::remove(mountPoint_, ignored);
    if (!image_.empty()) std::filesystem::remove(image_, ignored);
}

void ScratchFilesystem::freeze() {
    ioctlOn(mountPoint_, FIFREEZE, "freeze");
    // Set only once the ioctl succeeded, so the destructor never thaws what was not frozen.
    frozen_ = true;
}

void ScratchFilesystem::thaw() {
    if (!frozen_) return;
    ioctlOn(mountPoint_, FITHAW, "thaw");
    frozen_ = false;
}

}  // namespace quelvo::peers
