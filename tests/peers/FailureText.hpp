#pragma once

#include <exception>
#include <functional>
#include <string>

namespace quelvo::peers {

// The text of the `Error` that `call` throws, or "no failure": one comparison pins both that
// it failed and with which words. An error of another type escapes and fails the test.
template <class Error = std::exception>
std::string failureOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const Error& error) {
        return error.what();
    }
    return "no failure";
}

}  // namespace quelvo::peers
