/*
 * Compares opponent entries, picks the name to show and converts them to and from JSON. One table
 * pairs each optional text with its JSON key, and equality, writing and reading all walk it, so
 * they cover the same fields. The identifier, name and revision are handled by hand in each.
 */
#include "games/OpponentBranding.hpp"

#include <array>
#include <string_view>
#include <utility>

#include "base/Text.hpp"

namespace quelvo {

namespace {

using OptionalText = std::optional<std::string> OpponentBranding::*;

// A new optional text needs a row here and a larger array size; without the row it would be
// ignored by equality and lost in both JSON directions.
constexpr std::array<std::pair<std::string_view, OptionalText>, 11> optionalTexts{{
    {"city", &OpponentBranding::city},
    {"state", &OpponentBranding::state},
    {"mascot", &OpponentBranding::mascot},
    {"scoreboardLong", &OpponentBranding::scoreboardLong},
    {"scoreboardShort", &OpponentBranding::scoreboardShort},
    {"abbreviation", &OpponentBranding::abbreviation},
    {"badgeLetters", &OpponentBranding::badgeLetters},
    {"primaryColor", &OpponentBranding::primaryColor},
    {"secondaryColor", &OpponentBranding::secondaryColor},
    {"badgeTextColor", &OpponentBranding::badgeTextColor},
    {"logoUrl", &OpponentBranding::logoUrl},
}};

}  // namespace

std::string OpponentBranding::displayName() const {
    // The order is the preference. With a short name of "  " and a long name of " Lions ", the
    // first trims to nothing and the result is "Lions".
    for (const std::optional<std::string>& candidate :
         {scoreboardShort, scoreboardLong, std::optional<std::string>(name)}) {
        if (!candidate) continue;
        std::string trimmed = text::trimmed(*candidate);
        if (!trimmed.empty()) return trimmed;
    }
    return name;
}

bool operator==(const OpponentBranding& a, const OpponentBranding& b) {
    // Identifier and revision are compared exactly, before the costlier text comparisons.
    if (a.id != b.id || a.revision != b.revision) return false;
    if (!text::canonicallyEquivalent(a.name, b.name)) return false;
    for (const auto& [key, field] : optionalTexts) {
        if (!text::canonicallyEquivalentOptional(a.*field, b.*field)) return false;
    }
    return true;
}

nlohmann::json toJson(const OpponentBranding& branding) {
    nlohmann::json json = {
        {"id", branding.id.upperText()},
        {"name", branding.name},
        {"revision", branding.revision},
    };
    for (const auto& [key, field] : optionalTexts) {
        // An absent text leaves its key out instead of writing null; reading treats both alike.
        if (branding.*field) json[std::string(key)] = *(branding.*field);
    }
    return json;
}

OpponentBranding JsonDecode<OpponentBranding>::decode(const JsonNode& node) {
    const JsonObjectReader object = node.object();
    OpponentBranding branding;
    branding.id = object.required<Uuid>("id");
    branding.name = object.required<std::string>("name");
    for (const auto& [key, field] : optionalTexts) {
        // Assigns on every pass, so a missing key leaves the field empty.
        branding.*field = object.optional<std::string>(key);
    }
    branding.revision = object.required<std::int64_t>("revision");
    return branding;
}

}  // namespace quelvo
