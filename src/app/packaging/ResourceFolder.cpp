/*
 * Takes the folder that holds Info.json as the resource folder, provided it is an existing
 * directory.
 */
#include "packaging/ResourceFolder.hpp"

#include <system_error>

#include "platform/InfoDictionary.hpp"

namespace quelvo {

std::optional<std::filesystem::path> ResourceFolder::find() {
    const std::filesystem::path folder = InfoDictionary::installedPath().parent_path();
    std::error_code error;
    // With the error code, a failed lookup counts as no folder instead of throwing.
    if (folder.empty() || !std::filesystem::is_directory(folder, error)) return std::nullopt;
    return folder;
}

}  // namespace quelvo
