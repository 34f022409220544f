#pragma once

#include <filesystem>
#include <optional>

namespace quelvo {

// The program's resources, share/zorvanta-quelvo/ beside its Info.json: in the install tree
// above the executable, else in the build tree. Looked for once, at start.
class ResourceFolder {
  public:
    static constexpr const char* missingMessage =
        "unable to find bundle named ZorvantaQuelvo_QuelvoApp";

    static std::optional<std::filesystem::path> find();
};

}  // namespace quelvo
