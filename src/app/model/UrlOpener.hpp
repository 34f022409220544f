#pragma once

#include <filesystem>

#include "base/Url.hpp"

namespace quelvo {

// Hands addresses and folders to the desktop: a web address to the operator's default browser,
// a folder to the file manager.
class UrlOpener {
  public:
    virtual ~UrlOpener() = default;
    virtual void open(const Url& url) = 0;
    virtual void openFolder(const std::filesystem::path& folder) = 0;
};

}  // namespace quelvo
