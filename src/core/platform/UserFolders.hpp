#pragma once

#include <filesystem>

namespace quelvo {

// The user's XDG folders, as GLib reads them (its values are fixed at the first call).
class UserFolders {
  public:
    // The Videos folder of the user's XDG user directories, else $HOME/Videos.
    static std::filesystem::path videosFolder();
    // $XDG_DATA_HOME, else ~/.local/share.
    static std::filesystem::path dataFolder();
    // $XDG_CONFIG_HOME, else ~/.config.
    static std::filesystem::path configFolder();
};

}  // namespace quelvo
