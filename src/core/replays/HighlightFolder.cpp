#include "replays/HighlightFolder.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>

#include "base/Uuid.hpp"
#include "platform/FileError.hpp"

namespace quelvo {

namespace fs = std::filesystem;

namespace {

void makePrivateRoot(const fs::path& root) {
    if (::mkdir(root.c_str(), 0700) != 0 && errno != EEXIST) {
        throw FileError("make the highlights folder", root, errno);
    }
    struct stat status {};
    if (::lstat(root.c_str(), &status) != 0) throw FileError("inspect", root, errno);
    // Someone else's folder, or a link to one, could be read or swapped under us.
    const bool ours = S_ISDIR(status.st_mode) && status.st_uid == ::getuid() &&
                      (status.st_mode & (S_IRWXG | S_IRWXO)) == 0;
    if (!ours) throw FileError("use the highlights folder", root, EPERM);
}

}  // namespace

HighlightFolder::HighlightFolder(const fs::path& root) {
    makePrivateRoot(root);
    path_ = root / ("QuelvoHighlights-" + Uuid::random().upperText());
    if (::mkdir(path_.c_str(), 0700) != 0) throw FileError("make", path_, errno);
}

HighlightFolder::~HighlightFolder() {
    // A file that goes while the folder is emptied (a cancelled download's) ends a removal with
    // ENOENT; the next round finds the rest.
    std::error_code error;
    for (int round = 0; round < 8; ++round) {
        fs::remove_all(path_, error);
        if (error.value() != ENOENT) return;
    }
}

fs::path HighlightFolder::standardRoot() {
    return fs::temp_directory_path() / ("zorvanta-quelvo-" + std::to_string(::getuid()));
}

}  // namespace quelvo
