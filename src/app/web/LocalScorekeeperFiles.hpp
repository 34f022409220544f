#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace quelvo {

// What the "quelvo-local" scheme serves: the files of the local scorekeeper's folder, named by
// addresses on the one host "scorekeeper". An address that could reach past the folder (a
// query, another host, an escaped "..", a backslash, a link that leads out) names nothing.
class LocalScorekeeperFiles {
  public:
    static constexpr const char* scheme = "quelvo-local";
    static constexpr const char* host = "scorekeeper";
    static constexpr const char* folderName = "LocalScorekeeper";
    static constexpr const char* entry = "index.html";

    // The address is not one of the folder's.
    struct BadAddress {};
    // The address leads outside the folder.
    struct OutsideFolder {};
    using Resolved = std::variant<std::filesystem::path, BadAddress, OutsideFolder>;

    // The local scorekeeper's folder in the program's resources, when it holds its page.
    static std::optional<std::filesystem::path> in(const std::filesystem::path& resources);
    // The same folder among this program's own resources.
    static std::optional<std::filesystem::path> installed();

    // The file `address` names in `root`, with its links resolved.
    static Resolved resolve(const std::filesystem::path& root, std::string_view address);
    // By the extension exactly as written: "JS" is no script.
    static std::string contentType(const std::filesystem::path& file);
};

}  // namespace quelvo
