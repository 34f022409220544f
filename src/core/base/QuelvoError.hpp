#pragma once

#include <stdexcept>
#include <string>

namespace quelvo {

// The error whose text the operator reads: a whole sentence that says what failed and what still
// works. Every subsystem whose failures reach the operator throws it.
class QuelvoError : public std::runtime_error {
  public:
    explicit QuelvoError(const std::string& message) : std::runtime_error(message) {}
    std::string message() const { return what(); }
};

}  // namespace quelvo
