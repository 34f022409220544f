#pragma once

#include <jsc/jsc.h>

#include "platform/SharedLibrary.hpp"

namespace quelvo {

#define QUELVO_JAVASCRIPT_CORE_FUNCTIONS(F)                                                      \
    F(context_new)                                                                               \
    F(context_evaluate) F(context_get_exception) F(context_clear_exception) F(context_get_value) \
        F(exception_to_string) F(value_get_type) F(value_get_context) F(value_is_null)           \
            F(value_is_undefined) F(value_new_from_json) F(value_new_string_from_bytes)          \
                F(value_object_invoke_method) F(value_to_json) F(value_to_string)

// The script engine (JavaScriptCore), loaded when local scoring's rules or a scorekeeper page
// first need it.
struct JavaScriptCoreLibrary {
#define QUELVO_JAVASCRIPT_CORE_MEMBER(name) QUELVO_LIBRARY_MEMBER(jsc_, name)
    QUELVO_JAVASCRIPT_CORE_FUNCTIONS(QUELVO_JAVASCRIPT_CORE_MEMBER)
#undef QUELVO_JAVASCRIPT_CORE_MEMBER

    // The functions, found on the first call; throws QuelvoError when the library cannot be
    // loaded, and tries again on the next call.
    static const JavaScriptCoreLibrary& functions();
};

inline const JavaScriptCoreLibrary& jsc() {
    return JavaScriptCoreLibrary::functions();
}

}  // namespace quelvo
