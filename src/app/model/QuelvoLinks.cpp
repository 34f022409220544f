/*
 * Reads the site setting once, at construction, and joins each requested path to it; without a
 * site, no page has an address.
 */
#include "model/QuelvoLinks.hpp"

#include <string>

#include "base/ServiceOrigin.hpp"

namespace quelvo {

namespace {

// A missing setting stays missing and is never parsed as an origin.
std::optional<std::string> siteOf(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    return serviceOrigin(*text);
}

}  // namespace

QuelvoLinks::QuelvoLinks(const InfoDictionary& info)
    : site_(siteOf(info.string("QuelvoWebsiteURL"))) {}

std::optional<Url> QuelvoLinks::page(std::string_view path) const {
    if (!site_) return std::nullopt;
    return Url::parse(*site_ + std::string(path));
}

}  // namespace quelvo
