#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

namespace quelvo {

// Whether `path` is absolute and names a regular file (through symbolic links). Anything else
// (a folder, a device, a pipe that would block its reader, an address of another scheme, a
// relative name) is no file to import. May block on a slow mount: call it off the main executor.
bool isLocalRegularFile(const std::filesystem::path& path);

// The size in bytes of the regular file `path` names (through symbolic links, as a chosen file
// may be one), or none when it names something else. Throws FileError when nothing can be read
// there, a missing file say.
std::optional<std::uint64_t> regularFileSize(const std::filesystem::path& path);

}  // namespace quelvo
