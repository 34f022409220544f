#include "assembly/DesktopUrlOpener.hpp"

#include <gio/gio.h>

#include <cstdio>

namespace quelvo {

namespace {

// The address itself may carry a token, so only the reason is logged.
void launchDefaultHandler(const char* uri, const char* failure) {
    GError* error = nullptr;
    if (!g_app_info_launch_default_for_uri(uri, nullptr, &error)) {
        std::fprintf(stderr, "%s: %s\n", failure, error->message);
        g_error_free(error);
    }
}

}  // namespace

void DesktopUrlOpener::open(const Url& url) {
    launchDefaultHandler(url.text().c_str(), "Could not open the browser");
}

// GIO escapes the path into its file address, so no character of it is read as syntax.
void DesktopUrlOpener::openFolder(const std::filesystem::path& folder) {
    GFile* file = g_file_new_for_path(folder.c_str());
    char* uri = g_file_get_uri(file);
    launchDefaultHandler(uri, "Could not open the file manager");
    g_free(uri);
    g_object_unref(file);
}

}  // namespace quelvo
