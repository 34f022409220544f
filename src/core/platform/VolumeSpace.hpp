#pragma once

#include <cstdint>
#include <filesystem>

namespace quelvo {

// The space of the file system that holds a path, in bytes.
struct VolumeSpace {
    std::uint64_t availableBytes = 0;  // what an unprivileged process may still write
    std::uint64_t totalBytes = 0;
    bool readOnly = false;  // mounted so

    // Reads the file system of the existing `path`. Throws FileError.
    static VolumeSpace read(const std::filesystem::path& path);
};

}  // namespace quelvo
