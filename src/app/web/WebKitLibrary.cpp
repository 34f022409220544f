#include "web/WebKitLibrary.hpp"

namespace quelvo {

const WebKitLibrary& WebKitLibrary::functions() {
    return SharedLibrary::tableOf<WebKitLibrary>(
        QUELVO_WEBKIT_SONAME, [](const SharedLibrary& library, WebKitLibrary& found) {
#define QUELVO_WEBKIT_FIND(name) QUELVO_LIBRARY_FIND(found, library, webkit_, name)
            QUELVO_WEBKIT_FUNCTIONS(QUELVO_WEBKIT_FIND)
#undef QUELVO_WEBKIT_FIND
        });
}

}  // namespace quelvo
