/*
 * Reads a path's creation time through statx, which unlike plain stat can report it.
 */
#include "platform/FileDates.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <chrono>

namespace quelvo {

std::optional<SystemTime> creationTime(const std::filesystem::path& path) {
    struct statx info {};
    // The call can succeed without a creation time, so the returned mask must confirm the field
    // was filled.
    if (::statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW, STATX_BTIME, &info) != 0 ||
        (info.stx_mask & STATX_BTIME) == 0) {
        return std::nullopt;
    }
    return SystemTime(std::chrono::duration_cast<SystemTime::duration>(
        std::chrono::seconds(info.stx_btime.tv_sec) +
        std::chrono::nanoseconds(info.stx_btime.tv_nsec)));
}

}  // namespace quelvo
