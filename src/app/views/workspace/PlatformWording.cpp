/*
 * Builds the recordings line from the last component of the videos folder's path.
 */
#include "views/workspace/PlatformWording.hpp"

#include "platform/UserFolders.hpp"

namespace quelvo {

std::string PlatformWording::recordingsLine() {
    return "Recordings: " + UserFolders::videosFolder().filename().string() + " / Zorvanta Quelvo";
}

}  // namespace quelvo
