#include "platform/VolumeSpace.hpp"

#include <sys/statvfs.h>

#include <cerrno>

#include "platform/FileError.hpp"

namespace quelvo {

VolumeSpace VolumeSpace::read(const std::filesystem::path& path) {
    struct statvfs status {};
    if (::statvfs(path.c_str(), &status) != 0) {
        throw FileError("read the free space of", path, errno);
    }
    // f_bavail, not f_bfree: blocks reserved for root are no space for a recording.
    return {static_cast<std::uint64_t>(status.f_bavail) * status.f_frsize,
            static_cast<std::uint64_t>(status.f_blocks) * status.f_frsize,
            (status.f_flag & ST_RDONLY) != 0};
}

}  // namespace quelvo
