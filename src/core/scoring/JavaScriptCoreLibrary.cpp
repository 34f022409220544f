/*
 * Fills the table of engine functions by looking up each name of the header's list in the shared
 * library.
 */
#include "scoring/JavaScriptCoreLibrary.hpp"

namespace quelvo {

const JavaScriptCoreLibrary& JavaScriptCoreLibrary::functions() {
    return SharedLibrary::tableOf<JavaScriptCoreLibrary>(
        QUELVO_JAVASCRIPT_CORE_SONAME,
        [](const SharedLibrary& library, JavaScriptCoreLibrary& found) {
            QUELVO_JAVASCRIPT_CORE_FUNCTIONS(QUELVO_LIBRARY_FIND)
        });
}

}  // namespace quelvo
