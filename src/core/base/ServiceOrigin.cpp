/*
 * Reduces an address to one canonical origin string, or to nothing when a part beyond scheme, host
 * and port is present. The text overload only parses and then applies the same checks.
 */
#include "base/ServiceOrigin.hpp"

#include "base/Text.hpp"

namespace quelvo {

std::optional<std::string> serviceOrigin(const Url& url) {
    if (!url.scheme() || text::asciiLowercased(*url.scheme()) != "https") return std::nullopt;
    if (!url.host() || url.host()->empty()) return std::nullopt;
    if (url.user() || url.password() || url.query() || url.fragment()) return std::nullopt;
    if (!url.path().empty() && url.path() != "/") return std::nullopt;
    // An absent port compares unequal to 0 and passes.
    if (url.port() == 0) return std::nullopt;

    const std::string host = text::asciiLowercased(*url.host());
    // An IPv6 literal is the only host that holds ":" and it is written in brackets.
    std::string origin =
        "https://" + (host.find(':') == std::string::npos ? host : "[" + host + "]");
    // Port 443 is dropped so that both spellings give one string: "HOST:443" and "host" end alike,
    // while 8443 is kept.
    if (url.port() && *url.port() != 443) origin += ":" + std::to_string(*url.port());
    return origin;
}

std::optional<std::string> serviceOrigin(std::string_view text) {
    const std::optional<Url> url = Url::parse(text);
    if (!url) return std::nullopt;
    return serviceOrigin(*url);
}

}  // namespace quelvo
