#include "platform/Trash.hpp"

#include <gio/gio.h>

#include <memory>
#include <string>

#include "platform/FileError.hpp"

namespace quelvo {

void Trash::move(const std::filesystem::path& path) {
    std::unique_ptr<GFile, decltype(&g_object_unref)> file(g_file_new_for_path(path.c_str()),
                                                           g_object_unref);
    GError* error = nullptr;
    // GIO trashes by rename(2) only; across file systems it fails instead of copying.
    if (!g_file_trash(file.get(), nullptr, &error)) {
        const std::string reason = error->message;
        g_error_free(error);
        throw FileError("move to the Trash", path, reason);
    }
}

}  // namespace quelvo
