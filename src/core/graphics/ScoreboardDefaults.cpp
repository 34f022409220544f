/*
 * Reduces free-form sport names to canonical keys and looks up each sport's starting style,
 * placement, visibility and scale by that key.
 */
#include "graphics/ScoreboardDefaults.hpp"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <utility>

#include "base/Text.hpp"

namespace quelvo {

namespace {

// The left side is compared with text already lowercased and stripped to letters and digits, so an
// alias written with a space or underscore would never match.
constexpr std::array<std::pair<std::string_view, std::string_view>, 16> keyAliases{{
    {"", "generic"},
    {"waterpolo", "water_polo"},
    {"fieldhockey", "field_hockey"},
    {"flagfootball", "flag_football"},
    {"xc", "cross_country"},
    {"xcc", "cross_country"},
    {"crosscountry", "cross_country"},
    {"crosscountryrunning", "cross_country"},
    {"track", "track"},
    {"trackfield", "track"},
    {"trackandfield", "track"},
    {"icehockey", "hockey"},
    {"nonsports", "other"},
    {"nonsport", "other"},
    {"other", "other"},
    {"unscored", "other"},
}};

bool among(std::string_view key, std::initializer_list<std::string_view> keys) {
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

}  // namespace

// "Flag Football" becomes "flagfootball" and then "flag_football"; feeding that key back in gives
// the same key. A name of punctuation alone strips to nothing and gives "generic", while an
// unlisted name stays in its stripped form.
std::string ScoreboardDefaults::sportKey(std::optional<std::string_view> sport) {
    const std::string kept = text::keepingLettersAndNumbers(text::lowercased(sport.value_or("")));
    for (const auto& [alias, key] : keyAliases) {
        if (kept == alias) return std::string(key);
    }
    return kept;
}

ScoreboardDefaults ScoreboardDefaults::forSport(std::optional<std::string_view> sport) {
    const std::string key = sportKey(sport);
    if (among(key, {"basketball", "football", "flag_football", "water_polo"})) {
        return {"sportsTV", "bottomCenter", true, 0.9};
    }
    if (among(key, {"soccer", "field_hockey", "lacrosse", "hockey", "rugby"})) {
        return {"classic", "topLeft", true, 0.9};
    }
    if (among(key, {"volleyball", "baseball", "softball"}))
        return {"classic", "topLeft", true, 1.0};
    if (key == "tennis") return {"classic", "bottomLeft", true, 1.0};
    if (among(key, {"cross_country", "track", "other"})) {
        return {"classic", "bottomLeft", false, 0.9};
    }
    // "generic" and unlisted sports end here.
    return {"classic", "bottomLeft", true, 0.9};
}

double ScoreboardDefaults::scale(std::string_view style, std::optional<std::string_view> sport) {
    if (style == "compact") return 1.0;
    // Styles are matched exactly, so "Classic" also gets 0.8. Basketball starts in sportsTV at
    // 0.8, and its classicScale of 0.9 applies only once the style is classic.
    if (style != "classic") return 0.8;
    return forSport(sport).classicScale;
}

}  // namespace quelvo
