/*
 * Keeps two maps from canonical sport key to style and placement name, loaded once from the store
 * and then served from memory. Reads check the stored name when it is asked for and fall back to
 * the sport's defaults, so an unknown name in the settings does no harm and stays there. Changes
 * go to a copy, then to the store, and only then into the member.
 */
#include "graphics/ScoreboardPreferences.hpp"

#include <utility>

#include "graphics/ScoreboardDefaults.hpp"
#include "graphics/ScoreboardPlacement.hpp"
#include "graphics/ScoreboardStyle.hpp"

namespace quelvo {

namespace {

constexpr std::string_view stylesSuffix = ".scoreboardStylesBySport";
constexpr std::string_view placementsSuffix = ".scoreboardPlacementsBySport";
constexpr std::string_view legacyPlacementSuffix = ".scoreboardPlacement";
constexpr std::string_view automatic = "automatic";

// Stored keys in ascending order, each under its canonical key (a later alias overwrites an
// earlier one); then the exactly canonical keys again, so that they win over every alias.
std::map<std::string, std::string> canonicalised(const std::map<std::string, std::string>& stored) {
    std::map<std::string, std::string> result;
    for (const auto& [key, value] : stored) result[ScoreboardDefaults::sportKey(key)] = value;
    for (const auto& [key, value] : stored) {
        if (ScoreboardDefaults::sportKey(key) == key) result[key] = value;
    }
    return result;
}

// The pointer leads into the map and is good only until that entry is erased or the map is
// replaced.
const std::string* find(const std::map<std::string, std::string>& map, const std::string& key) {
    const auto found = map.find(key);
    return found == map.end() ? nullptr : &found->second;
}

}  // namespace

ScoreboardPreferences::ScoreboardPreferences(DefaultsStore& defaults, std::string prefix)
    : defaults_(defaults), prefix_(std::move(prefix)) {
    styles_ =
        canonicalised(defaults_.dictionaryValue(key(stylesSuffix)).value_or(StringDictionary{}));
    placements_ = canonicalised(
        defaults_.dictionaryValue(key(placementsSuffix)).value_or(StringDictionary{}));
    legacyPlacement_ = defaults_.stringValue(key(legacyPlacementSuffix));
}

std::string ScoreboardPreferences::style(std::optional<std::string_view> sport) const {
    const std::string* stored = find(styles_, ScoreboardDefaults::sportKey(sport));
    // Checked here and not on loading, so styles_ may hold names that no style has.
    if (stored && scoreboardStyle(*stored)) return *stored;
    return ScoreboardDefaults::forSport(sport).style;
}

std::string ScoreboardPreferences::placement(std::optional<std::string_view> sport) const {
    const std::string* stored = find(placements_, ScoreboardDefaults::sportKey(sport));
    // The sport-independent placement steps in only when the sport has no entry at all. An entry
    // that names no placement, such as "automatic", keeps it out and leads to the sport's default.
    if (!stored && legacyPlacement_) stored = &*legacyPlacement_;
    if (stored && scoreboardPlacement(*stored)) return *stored;
    return ScoreboardDefaults::forSport(sport).placement;
}

void ScoreboardPreferences::setStyle(std::string_view style,
                                     std::optional<std::string_view> sport) {
    if (!scoreboardStyle(style)) return;
    // Working on a copy leaves styles_ as it was if write throws.
    auto styles = styles_;
    styles[ScoreboardDefaults::sportKey(sport)] = std::string(style);
    write(stylesSuffix, styles);
    styles_ = std::move(styles);
}

void ScoreboardPreferences::setPlacement(std::string_view placement,
                                         std::optional<std::string_view> sport) {
    if (!scoreboardPlacement(placement)) return;
    auto placements = placements_;
    placements[ScoreboardDefaults::sportKey(sport)] = std::string(placement);
    write(placementsSuffix, placements);
    placements_ = std::move(placements);
}

void ScoreboardPreferences::reset(std::optional<std::string_view> sport) {
    const std::string sportKey = ScoreboardDefaults::sportKey(sport);
    auto styles = styles_;
    auto placements = placements_;
    styles.erase(sportKey);
    // Erasing the entry would not be enough: placement() would then find the sport-independent
    // value. The "automatic" entry blocks it.
    placements[sportKey] = std::string(automatic);
    write(stylesSuffix, styles);
    // Each map is taken over right after its own write, so if the second write throws, memory
    // still matches the store: the style is reset and the placement is not.
    styles_ = std::move(styles);
    write(placementsSuffix, placements);
    placements_ = std::move(placements);
}

std::string ScoreboardPreferences::key(std::string_view suffix) const {
    return prefix_ + std::string(suffix);
}

void ScoreboardPreferences::write(std::string_view suffix,
                                  const std::map<std::string, std::string>& map) {
    defaults_.setDictionary(key(suffix), map);
}

}  // namespace quelvo
