/*
 * Composes the message of a failed file operation; the errno form has strerror word the number,
 * then delegates to the form that takes a reason.
 */
#include "platform/FileError.hpp"

#include <cstring>

namespace quelvo {

FileError::FileError(const std::string& operation, const std::filesystem::path& path,
                     int errorNumber)
    : FileError(operation, path, std::string(std::strerror(errorNumber))) {
    // Set afterwards because the delegated constructor leaves it 0.
    errorNumber_ = errorNumber;
}

FileError::FileError(const std::string& operation, const std::filesystem::path& path,
                     const std::string& reason)
    : std::runtime_error("Could not " + operation + " " + path.string() + ": " + reason + "."),
      path_(path) {}

}  // namespace quelvo
