#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>

namespace quelvo {

// A file operation that failed: what was attempted, on which path, and the system's reason.
class FileError : public std::runtime_error {
  public:
    // `errorNumber` is the errno of the failing call; its text ends the message.
    FileError(const std::string& operation, const std::filesystem::path& path, int errorNumber);
    // For failures reported by a library in words of its own rather than an errno.
    FileError(const std::string& operation, const std::filesystem::path& path,
              const std::string& reason);

    const std::filesystem::path& path() const { return path_; }
    // The errno of the failing call, 0 when the reason came from a library.
    int errorNumber() const { return errorNumber_; }

  private:
    std::filesystem::path path_;
    int errorNumber_ = 0;
};

}  // namespace quelvo
