#pragma once

#include <optional>
#include <string>

#include "media/LogoFile.hpp"

namespace quelvo {

// What the break slate shows of the broadcast: its title, a label of the game and a logo.
struct BreakScreenDetails {
    std::string title;
    std::string subtitle;
    std::optional<LogoFile> logo;

    // Texts compare by canonical equivalence, the logo byte for byte.
    friend bool operator==(const BreakScreenDetails& a, const BreakScreenDetails& b);
};

}  // namespace quelvo
