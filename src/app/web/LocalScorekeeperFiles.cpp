/*
 * Finds the local scorekeeper's folder among the program's resources and turns a page's address
 * into a path inside it. The address is first judged as text; its path is then joined to the
 * folder and judged again with links resolved, because a link inside the folder can lead out of it
 * without showing in the text. No file's content is read here.
 */
#include "web/LocalScorekeeperFiles.hpp"

#include <map>
#include <system_error>

#include "base/Url.hpp"
#include "packaging/ResourceFolder.hpp"

namespace quelvo {

namespace {

// The folder with its links resolved; the folder itself may lie behind a link.
std::optional<std::string> resolvedFolder(const std::filesystem::path& root) {
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::canonical(root, error);
    if (error) return std::nullopt;
    // The closing slash ties the prefix test in `resolve` to this very folder: without it a
    // sibling such as "LocalScorekeeperOld" would pass.
    return folder.string() + "/";
}

}  // namespace

std::optional<std::filesystem::path> LocalScorekeeperFiles::in(
    const std::filesystem::path& resources) {
    const std::filesystem::path folder = resources / folderName;
    std::error_code error;
    // With an error code, a missing folder counts as no page instead of throwing.
    if (!std::filesystem::is_regular_file(folder / entry, error)) return std::nullopt;
    return folder;
}

std::optional<std::filesystem::path> LocalScorekeeperFiles::installed() {
    const std::optional<std::filesystem::path> folder = ResourceFolder::find();
    if (!folder) return std::nullopt;
    return in(*folder);
}

LocalScorekeeperFiles::Resolved LocalScorekeeperFiles::resolve(const std::filesystem::path& root,
                                                               std::string_view address) {
    const std::optional<Url> url = Url::parse(address);
    if (!url || url->scheme() != scheme || url->host() != host || url->query()) {
        return BadAddress{};
    }
    const std::optional<std::string> path = percentDecode(url->path());
    // Tested after decoding, so "%2e%2e" is caught as well; a plain name such as "a..b.js" is
    // refused too.
    if (!path || path->find("..") != std::string::npos || path->find('\\') != std::string::npos ||
        path->find('\0') != std::string::npos) {
        return BadAddress{};
    }
    std::string relative = *path == "/" ? std::string(entry) : *path;
    // Just one slash goes: a path of "//etc/hosts" leaves "/etc/hosts", which replaces the folder
    // when joined and then fails the prefix test.
    if (!relative.empty() && relative.front() == '/') relative.erase(0, 1);

    const std::optional<std::string> folder = resolvedFolder(root);
    if (!folder) return OutsideFolder{};
    std::error_code error;
    // A file that does not exist still gets a path, so the caller must expect the read to fail.
    const std::filesystem::path file =
        std::filesystem::weakly_canonical(std::filesystem::path(*folder) / relative, error);
    if (error || file.string().rfind(*folder, 0) != 0) return OutsideFolder{};
    return file;
}

std::string LocalScorekeeperFiles::contentType(const std::filesystem::path& file) {
    static const std::map<std::string, std::string> types = {
        {".html", "text/html"},    {".js", "text/javascript"},    {".css", "text/css"},
        {".svg", "image/svg+xml"}, {".png", "image/png"},         {".webp", "image/webp"},
        {".woff2", "font/woff2"},  {".json", "application/json"},
    };
    // The last extension counts: "app.min.js" gives ".js".
    const auto type = types.find(file.extension().string());
    return type == types.end() ? "application/octet-stream" : type->second;
}

}  // namespace quelvo
