/*
 * Asks GLib for the user's folders and builds a per-user name under the temporary folder.
 */
#include "platform/UserFolders.hpp"

#include <glib.h>
#include <unistd.h>

namespace quelvo {

std::filesystem::path UserFolders::videosFolder() {
    // Null when no Videos directory is set up, and a path must not be built from a null pointer.
    if (const char* videos = g_get_user_special_dir(G_USER_DIRECTORY_VIDEOS)) return videos;
    return std::filesystem::path(g_get_home_dir()) / "Videos";
}

std::filesystem::path UserFolders::dataFolder() {
    return g_get_user_data_dir();
}

std::filesystem::path UserFolders::configFolder() {
    return g_get_user_config_dir();
}

std::filesystem::path UserFolders::temporaryFolderOfThisUser(const std::string& prefix) {
    return std::filesystem::temp_directory_path() / (prefix + "-" + std::to_string(::getuid()));
}

}  // namespace quelvo
