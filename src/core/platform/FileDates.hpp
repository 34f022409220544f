#pragma once

#include <filesystem>
#include <optional>

#include "base/InternetDate.hpp"

namespace quelvo {

// When the file or folder at `path` (a link itself, not its target) was created, where the file
// system records it; none where it does not or the path cannot be read.
std::optional<SystemTime> creationTime(const std::filesystem::path& path);

}  // namespace quelvo
