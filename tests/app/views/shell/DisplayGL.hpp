#pragma once

#include <cstdlib>
#include <string_view>

namespace quelvo::shell_test {

// The sanitizer runs switch GL off for every window (GDK_DEBUG=gl-disable), so there the display's
// own GL cannot be read.
inline bool glSwitchedOff() {
    const char* debug = std::getenv("GDK_DEBUG");
    return debug && std::string_view(debug).find("gl-disable") != std::string_view::npos;
}

}  // namespace quelvo::shell_test
