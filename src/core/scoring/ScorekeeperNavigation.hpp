#pragma once

#include <optional>
#include <string_view>

#include "base/Url.hpp"
#include "base/Uuid.hpp"

namespace quelvo {

// The scorekeeper's address rules: the game's page, which pages of the live site belong to the
// game, and which pasted links may be opened. Pure; a refusal is false or nothing.
struct ScorekeeperNavigation {
    // The live site that serves the scorekeeper pages, and the hosted sign-in service whose
    // e-mail links sign a scorekeeper in.
    static constexpr std::string_view liveHost = "live.zorvanta.invalid";
    static constexpr std::string_view signInHost = "auth.zorvanta.invalid";

    // "https://<host>/game/<lower-case id>/scorekeeper".
    static Url gameURL(const Uuid& gameID, std::string_view host);
    // Exactly "https", the host in lower case equal to `host`, no port but 443, no user or
    // password.
    static bool secure(const Url& url, std::string_view host);
    // A page of this game's scorekeeper on the live host, or one of the site-wide pages.
    static bool allows(const Url& url, const Uuid& gameID);
    // The scoring link of this game, or the e-mail sign-in link that returns to the live
    // site's callback, as pasted (trimmed); nothing for anything else.
    static std::optional<Url> accessURL(std::string_view text, const Uuid& gameID);
};

}  // namespace quelvo
