#pragma once

#include <cstddef>
#include <deque>
#include <memory>
#include <optional>

#include "media/LogoFile.hpp"
#include "media/LogoImage.hpp"

namespace quelvo {

// Decoded logos by content: a scoreboard redrawn for every new score keeps showing the same
// two logos, which are decoded once. Refused files (too big, not PNG or JPEG, damaged) are
// remembered as refused.
class LogoCache {
  public:
    static constexpr std::size_t capacity = 8;

    // The decoded logo, or nothing for absent or refused bytes.
    std::shared_ptr<const LogoImage> decoded(const std::optional<LogoFile>& file);

  private:
    struct Entry {
        LogoFile file;
        std::shared_ptr<const LogoImage> image;
    };
    std::deque<Entry> entries_;
};

}  // namespace quelvo
