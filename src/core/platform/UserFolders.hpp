#pragma once

#include <filesystem>
#include <string>

namespace quelvo {

// The user's XDG folders, as GLib reads them (its values are fixed at the first call), and the
// user's own name among the system's temporary files.
class UserFolders {
  public:
    // The Videos folder of the user's XDG user directories, else $HOME/Videos.
    static std::filesystem::path videosFolder();
    // $XDG_DATA_HOME, else ~/.local/share.
    static std::filesystem::path dataFolder();
    // $XDG_CONFIG_HOME, else ~/.config.
    static std::filesystem::path configFolder();
    // `prefix`, a dash and the user's number in the system's temporary folder, such as
    // /tmp/zorvanta-quelvo-1000: one name for each user of the computer. Nothing is made.
    static std::filesystem::path temporaryFolderOfThisUser(const std::string& prefix);
};

}  // namespace quelvo
