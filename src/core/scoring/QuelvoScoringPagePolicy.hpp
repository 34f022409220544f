#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "base/Url.hpp"
#include "base/Uuid.hpp"

namespace quelvo {

// Which loaded page may talk to the scoring bridge.
struct QuelvoScoringPagePolicy {
    // True only for a message of the main frame, from an origin of exactly "https" and the
    // trusted host on port 443 (0: the default), whose frame and the web view's current page
    // are both the game's scorekeeper page. `trustedHost` is in lower case.
    static bool allows(const std::optional<Url>& frameURL, const std::optional<Url>& pageURL,
                       bool isMainFrame, std::string_view originScheme, std::string_view originHost,
                       std::uint16_t originPort, const Uuid& gameID, std::string_view trustedHost);

    // "https://<trusted host>/game/<game id>/scorekeeper", host and path compared in lower
    // case; no port but 443, no user, password, query, fragment or trailing "/".
    static bool isGamePage(const std::optional<Url>& url, const Uuid& gameID,
                           std::string_view trustedHost);
};

}  // namespace quelvo
