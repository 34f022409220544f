/*
 * Decides whether a typed address is acceptable and whether two parsed addresses share an origin,
 * comparing letters without regard to case.
 */
#include "base/PregameURL.hpp"

#include <cstdint>
#include <string>

#include "base/Text.hpp"

namespace quelvo {

namespace {

constexpr std::uint16_t defaultPort = 443;

bool sameIgnoringCase(const std::optional<std::string>& a, const std::optional<std::string>& b) {
    // Two absent parts match; an absent part never matches a present one.
    if (!a || !b) return a.has_value() == b.has_value();
    return text::lowercased(*a) == text::lowercased(*b);
}

}  // namespace

std::optional<Url> PregameURL::validated(std::string_view text) {
    auto url = Url::parse(text::trimmed(text));
    if (!url || !url->scheme() || text::lowercased(*url->scheme()) != "https") return std::nullopt;
    if (!url->host() || url->host()->empty()) return std::nullopt;
    if (url->user() || url->password()) return std::nullopt;
    return url;
}

bool PregameURL::sameOrigin(const Url& a, const Url& b) {
    // The default port applies whatever the scheme, so a missing port equals a written 443 but not
    // 8443.
    return sameIgnoringCase(a.scheme(), b.scheme()) && sameIgnoringCase(a.host(), b.host()) &&
           a.port().value_or(defaultPort) == b.port().value_or(defaultPort);
}

}  // namespace quelvo
