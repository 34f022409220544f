#pragma once

#include <jsc/jsc.h>

#include "platform/SharedLibrary.hpp"

namespace quelvo {

// clang-format off
#define QUELVO_JAVASCRIPT_CORE_FUNCTIONS(F) \
    F(jsc_, context_clear_exception) \
    F(jsc_, context_evaluate) \
    F(jsc_, context_get_exception) \
    F(jsc_, context_get_value) \
    F(jsc_, context_new) \
    F(jsc_, exception_to_string) \
    F(jsc_, value_get_context) \
    F(jsc_, value_get_type) \
    F(jsc_, value_is_null) \
    F(jsc_, value_is_undefined) \
    F(jsc_, value_new_from_json) \
    F(jsc_, value_new_string_from_bytes) \
    F(jsc_, value_object_invoke_method) \
    F(jsc_, value_to_json) \
    F(jsc_, value_to_string)
// clang-format on

// The script engine (JavaScriptCore), loaded when local scoring's rules or a scorekeeper page
// first need it.
struct JavaScriptCoreLibrary {
    QUELVO_JAVASCRIPT_CORE_FUNCTIONS(QUELVO_LIBRARY_MEMBER)

    // The functions, found on the first call; throws QuelvoError when the library cannot be
    // loaded, and tries again on the next call.
    static const JavaScriptCoreLibrary& functions();
};

inline const JavaScriptCoreLibrary& jsc() {
    return JavaScriptCoreLibrary::functions();
}

}  // namespace quelvo
