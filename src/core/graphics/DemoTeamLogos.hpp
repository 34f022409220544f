#pragma once

#include <optional>
#include <string_view>

#include "media/LogoFile.hpp"

namespace quelvo {

// The sample broadcast's two team crests, 256 by 256 PNG files drawn once per process on first
// use (also when several threads ask at once) and kept. A crest that cannot be drawn is absent.
class DemoTeamLogos {
  public:
    DemoTeamLogos() = delete;

    // "T" on "#17365D" edged in "#F0B429".
    static const std::optional<LogoFile>& home();
    // "B" on "#4EA2DA" edged in "#17365D".
    static const std::optional<LogoFile>& away();

  private:
    static std::optional<LogoFile> crest(std::string_view letter, std::string_view primary,
                                         std::string_view secondary);
};

}  // namespace quelvo
