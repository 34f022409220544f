/*
 * Loads a library with dlopen and looks up its symbols with dlsym, turning a null result from
 * either into a QuelvoError that carries the dlerror text.
 */
#include "platform/SharedLibrary.hpp"

#include <dlfcn.h>

#include <fmt/format.h>

namespace quelvo {
namespace {

std::string loaderReason() {
    const char* reason = dlerror();
    return reason ? reason : "no reason given";
}

}  // namespace

SharedLibrary::SharedLibrary(std::string soname)
    : soname_(std::move(soname)), handle_(dlopen(soname_.c_str(), RTLD_NOW | RTLD_NODELETE)) {
    if (!handle_) {
        throw QuelvoError(
            fmt::format("Quelvo could not load its library {} ({}). Reinstall Quelvo.", soname_,
                        loaderReason()));
    }
}

void* SharedLibrary::address(const char* name) const {
    // Clears an error left by an earlier call, so the reason reported below belongs to this
    // lookup.
    dlerror();
    void* found = dlsym(handle_, name);
    if (!found) {
        throw QuelvoError(fmt::format("Quelvo's library {} lacks {} ({}). Reinstall Quelvo.",
                                      soname_, name, loaderReason()));
    }
    return found;
}

}  // namespace quelvo
