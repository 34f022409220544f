#pragma once

#include <filesystem>

namespace quelvo {

// The user's Trash (the freedesktop Trash, through GIO): a move there is a rename
// within the file system, with a .trashinfo record of where the item came from. Nothing is ever
// copied and deleted: an item on a file system without a Trash folder of its own is refused.
class Trash {
  public:
    // Moves the file or folder at `path` (a link itself, not its target) to the Trash. Throws
    // FileError with the system's reason when it cannot be moved; nothing is removed then.
    static void move(const std::filesystem::path& path);
};

}  // namespace quelvo
