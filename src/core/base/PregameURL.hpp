#pragma once

#include <optional>
#include <string_view>

#include "base/Url.hpp"

namespace quelvo {

// Which addresses may serve as a waiting page or a highlight playlist's source.
struct PregameURL {
    // The kiosk page once seeded as the default waiting page; the app removes it once.
    static constexpr std::string_view formerKiosk = "https://kiosk.zorvanta.tv/quelvo/break";

    // The trimmed text when it parses as https (in any letter case) with a non-empty host and
    // no user name or password; port, path, query and fragment are free.
    static std::optional<Url> validated(std::string_view text);

    // Same scheme and host ignoring letter case, and the same port, 443 when none is written.
    static bool sameOrigin(const Url& a, const Url& b);
};

}  // namespace quelvo
