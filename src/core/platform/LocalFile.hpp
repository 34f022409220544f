#pragma once

#include <filesystem>

namespace quelvo {

// Whether `path` is absolute and names a regular file (through symbolic links). Anything else
// (a folder, a device, a pipe that would block its reader, an address of another scheme, a
// relative name) is no file to import. May block on a slow mount: call it off the main executor.
bool isLocalRegularFile(const std::filesystem::path& path);

}  // namespace quelvo
