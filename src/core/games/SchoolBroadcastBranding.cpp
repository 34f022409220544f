/*
 * Turns a school's optional branding texts into values a broadcast can use. The decoder takes both
 * texts as they stand, so blank names and unusable addresses get in and are dealt with later, by
 * displayName and logoCandidates.
 */
#include "games/SchoolBroadcastBranding.hpp"

#include <algorithm>

#include "base/Text.hpp"
#include "base/Url.hpp"

namespace quelvo {

namespace {

// The scheme is checked after parsing, and an empty host is refused as well as a missing one.
bool isLogoAddress(const std::string& address) {
    const auto url = Url::parse(address);
    return url && url->scheme() == "https" && url->host() && !url->host()->empty() &&
           !url->user() && !url->password();
}

}  // namespace

std::string SchoolBroadcastBranding::displayName(std::string_view fallback) const {
    if (scoreboardName) {
        std::string name = text::trimmed(*scoreboardName);
        if (!name.empty()) return name;
    }
    return std::string(fallback);
}

std::vector<std::string> SchoolBroadcastBranding::logoCandidates(
    std::optional<std::string_view> team, std::optional<std::string_view> school) {
    std::vector<std::string> candidates;
    // The order of this list is the order of preference, so a school logo equal to the team's
    // keeps the team's place.
    for (const auto& address : {team, school}) {
        if (!address) continue;
        std::string trimmed = text::trimmed(*address);
        if (!isLogoAddress(trimmed)) continue;
        if (std::find(candidates.begin(), candidates.end(), trimmed) == candidates.end()) {
            candidates.push_back(std::move(trimmed));
        }
    }
    return candidates;
}

SchoolBroadcastBranding JsonDecode<SchoolBroadcastBranding>::decode(const JsonNode& node) {
    const JsonObjectReader object = node.object();
    return {object.optional<std::string>("scoreboardName"),
            object.optional<std::string>("logoUrl")};
}

}  // namespace quelvo
