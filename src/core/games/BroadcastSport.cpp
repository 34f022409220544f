#include "games/BroadcastSport.hpp"

#include <algorithm>

#include "base/Text.hpp"

namespace quelvo {

namespace {

struct SportEntry {
    std::string_view rawValue;
    bool supportsLocalScoring;
    std::optional<std::string_view> localFormatField;
};

constexpr std::array<SportEntry, allBroadcastSports.size()> catalogue{{
    {"volleyball", true, "period_format"},
    {"water_polo", true, std::nullopt},
    {"basketball", true, "period_structure"},
    {"soccer", true, std::nullopt},
    {"field_hockey", true, "period_structure"},
    {"football", true, "period_structure"},
    {"flag_football", true, "period_structure"},
    {"baseball", true, "scheduled_innings"},
    {"softball", true, "scheduled_innings"},
    {"lacrosse", true, std::nullopt},
    {"rugby", false, std::nullopt},
    {"hockey", false, std::nullopt},
    {"tennis", false, std::nullopt},
    {"other", false, std::nullopt},
}};

const SportEntry& entry(BroadcastSport sport) {
    return catalogue.at(static_cast<std::size_t>(sport));
}

}  // namespace

std::string_view rawValue(BroadcastSport sport) {
    return entry(sport).rawValue;
}

std::string title(BroadcastSport sport) {
    std::string words(rawValue(sport));
    std::replace(words.begin(), words.end(), '_', ' ');
    return text::capitalized(words);
}

bool supportsLocalScoring(BroadcastSport sport) {
    return entry(sport).supportsLocalScoring;
}

std::optional<std::string_view> localFormatField(BroadcastSport sport) {
    return entry(sport).localFormatField;
}

std::optional<BroadcastSport> broadcastSportFromRawValue(std::string_view text) {
    for (BroadcastSport sport : allBroadcastSports) {
        if (rawValue(sport) == text) return sport;
    }
    return std::nullopt;
}

std::optional<BroadcastSport> matchingBroadcastSport(std::string_view text) {
    std::string key = text::lowercased(text::trimmed(text));
    std::replace(key.begin(), key.end(), ' ', '_');
    return broadcastSportFromRawValue(key);
}

BroadcastSport JsonDecode<BroadcastSport>::decode(const JsonNode& node) {
    const auto sport = broadcastSportFromRawValue(node.as<std::string>());
    if (!sport) node.fail("is not a sport of the catalogue");
    return *sport;
}

}  // namespace quelvo
