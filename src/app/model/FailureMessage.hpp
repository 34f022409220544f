#pragma once

#include <exception>
#include <string>

#include "base/QuelvoError.hpp"

namespace quelvo {

// The operator's own sentence of a failure, else the caller's: no other error's text (which may
// carry an address or a key) reaches the operator.
inline std::string failureMessage(const std::exception_ptr& error, const std::string& fallback) {
    try {
        std::rethrow_exception(error);
    } catch (const QuelvoError& quelvo) {
        return quelvo.message();
    } catch (...) {
        return fallback;
    }
}

}  // namespace quelvo
