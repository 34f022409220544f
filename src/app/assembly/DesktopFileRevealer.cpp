/*
 * Posts copies of the path and the file manager to a worker, so the job needs nothing of this
 * object afterwards.
 */
#include "assembly/DesktopFileRevealer.hpp"

#include <cstdio>

namespace quelvo {

void DesktopFileRevealer::reveal(const std::filesystem::path& file) {
    workers_.post([fileManager = fileManager_, file] {
        if (!fileManager.showItem(file)) std::fprintf(stderr, "No file manager showed the file.\n");
    });
}

}  // namespace quelvo
