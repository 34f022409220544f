#include "replays/HighlightFolder.hpp"

#include <cerrno>
#include <string>
#include <system_error>

#include "base/Uuid.hpp"
#include "platform/FileError.hpp"
#include "platform/Folder.hpp"
#include "platform/UserFolders.hpp"

namespace quelvo {

namespace fs = std::filesystem;

namespace {

void makePrivateRoot(const fs::path& root) {
    Folder::makePrivate(root);
    // Someone else's folder, or a link to one, could be read or swapped under us.
    if (!Folder::isOwnPrivate(root)) throw FileError("use the highlights folder", root, EPERM);
}

}  // namespace

HighlightFolder::HighlightFolder(const fs::path& root) {
    makePrivateRoot(root);
    path_ = root / ("QuelvoHighlights-" + Uuid::random().upperText());
    Folder::makeNewPrivate(path_);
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
    return UserFolders::temporaryFolderOfThisUser("zorvanta-quelvo");
}

}  // namespace quelvo
