/*
 * Answers from a single stat call, which follows symbolic links; isLocalRegularFile turns a failed
 * call into false, while regularFileSize throws for it and keeps an empty result for folders,
 * devices and the like.
 */
#include "platform/LocalFile.hpp"

#include <sys/stat.h>

#include <cerrno>

#include "platform/FileError.hpp"

namespace quelvo {

bool isLocalRegularFile(const std::filesystem::path& path) {
    struct stat status {};
    return path.is_absolute() && ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

std::optional<std::uint64_t> regularFileSize(const std::filesystem::path& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) throw FileError("read the size of", path, errno);
    if (!S_ISREG(status.st_mode)) return std::nullopt;
    return static_cast<std::uint64_t>(status.st_size);
}

}  // namespace quelvo
