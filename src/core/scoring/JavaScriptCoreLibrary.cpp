#include "scoring/JavaScriptCoreLibrary.hpp"

namespace quelvo {

const JavaScriptCoreLibrary& JavaScriptCoreLibrary::functions() {
    return SharedLibrary::tableOf<JavaScriptCoreLibrary>(
        QUELVO_JAVASCRIPT_CORE_SONAME,
        [](const SharedLibrary& library, JavaScriptCoreLibrary& found) {
#define QUELVO_JAVASCRIPT_CORE_FIND(name) QUELVO_LIBRARY_FIND(found, library, jsc_, name)
            QUELVO_JAVASCRIPT_CORE_FUNCTIONS(QUELVO_JAVASCRIPT_CORE_FIND)
#undef QUELVO_JAVASCRIPT_CORE_FIND
        });
}

}  // namespace quelvo
