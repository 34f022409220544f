/*
 * Forwards the folder and catches nothing, so an exception reaches the caller.
 */
#include "assembly/DesktopRecordingTrash.hpp"

#include "platform/Trash.hpp"

namespace quelvo {

void DesktopRecordingTrash::move(const std::filesystem::path& folder) {
    Trash::move(folder);
}

}  // namespace quelvo
