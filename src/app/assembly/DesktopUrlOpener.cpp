#include "assembly/DesktopUrlOpener.hpp"

#include <gio/gio.h>

#include <cstdio>

namespace quelvo {

void DesktopUrlOpener::open(const Url& url) {
    GError* error = nullptr;
    if (!g_app_info_launch_default_for_uri(url.text().c_str(), nullptr, &error)) {
        // The address itself may carry a token, so only the reason is logged.
        std::fprintf(stderr, "Could not open the browser: %s\n", error->message);
        g_error_free(error);
    }
}

}  // namespace quelvo
