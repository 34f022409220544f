#pragma once

#include "base/Url.hpp"

namespace quelvo {

// Opens an address in the operator's default browser.
class UrlOpener {
  public:
    virtual ~UrlOpener() = default;
    virtual void open(const Url& url) = 0;
};

}  // namespace quelvo
