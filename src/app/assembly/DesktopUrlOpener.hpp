#pragma once

#include "model/UrlOpener.hpp"

namespace quelvo {

// Opens addresses in the desktop's default browser.
class DesktopUrlOpener final : public UrlOpener {
  public:
    void open(const Url& url) override;
};

}  // namespace quelvo
