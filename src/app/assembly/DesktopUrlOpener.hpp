#pragma once

#include "model/UrlOpener.hpp"

namespace quelvo {

// Opens addresses and folders with the desktop's default handlers.
class DesktopUrlOpener final : public UrlOpener {
  public:
    void open(const Url& url) override;
    void openFolder(const std::filesystem::path& folder) override;
};

}  // namespace quelvo
