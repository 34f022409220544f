/*
 * Fills the table of WebKit functions by looking up each listed name in the shared library.
 */
#include "web/WebKitLibrary.hpp"

namespace quelvo {

const WebKitLibrary& WebKitLibrary::functions() {
    return SharedLibrary::tableOf<WebKitLibrary>(
        QUELVO_WEBKIT_SONAME, [](const SharedLibrary& library, WebKitLibrary& found) {
            QUELVO_WEBKIT_FUNCTIONS(QUELVO_LIBRARY_FIND)
        });
}

}  // namespace quelvo
