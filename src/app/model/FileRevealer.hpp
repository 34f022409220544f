#pragma once

#include <filesystem>

namespace quelvo {

// Shows a file selected in the desktop's file manager. Returns at once.
class FileRevealer {
  public:
    virtual ~FileRevealer() = default;
    virtual void reveal(const std::filesystem::path& file) = 0;
};

}  // namespace quelvo
