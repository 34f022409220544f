#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/Url.hpp"

namespace quelvo {

// The origin of one of the maker's services, the one form in which a server is compared, keyed
// and sent credentials: "https://" and the host in lower case, then ":" and the port unless it
// is 443. Read from the text as written: the scheme is "https" in any letter case; there is a
// host; no user information, query or fragment (a lone "?" or "#" counts); the path is empty or
// "/". Nothing for anything else, and for port 0, which no server listens on.
std::optional<std::string> serviceOrigin(const Url& url);
std::optional<std::string> serviceOrigin(std::string_view text);

}  // namespace quelvo
