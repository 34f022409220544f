/*
 * Finds a switch by walking the arguments and comparing each one whole.
 */
#include "packaging/LaunchSwitches.hpp"

#include <cstring>

namespace quelvo::LaunchSwitches {

bool given(const char* const* arguments, const char* name) {
    // An empty list has its null here, and starting at entry 1 would read past it.
    if (arguments[0] == nullptr) return false;
    for (const char* const* argument = arguments + 1; *argument != nullptr; ++argument) {
        if (std::strcmp(*argument, name) == 0) return true;
    }
    return false;
}

}  // namespace quelvo::LaunchSwitches
