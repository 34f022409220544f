#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/Url.hpp"
#include "platform/InfoDictionary.hpp"

namespace quelvo {

// The maker's web pages that the about window and the Help menu open. Their host is a build
// setting: without "QuelvoWebsiteURL" there are none.
class QuelvoLinks {
  public:
    explicit QuelvoLinks(const InfoDictionary& info);

    std::optional<Url> privacy() const { return page("/legal/privacy"); }
    std::optional<Url> terms() const { return page("/legal/terms"); }
    std::optional<Url> help() const { return page("/legal/contact"); }

  private:
    std::optional<Url> page(std::string_view path) const;

    std::optional<std::string> site_;
};

}  // namespace quelvo
