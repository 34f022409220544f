#include "games/BroadcastSport.hpp"

#include <algorithm>

#include "base/EnumTable.hpp"
#include "base/Text.hpp"

namespace quelvo {

namespace {

struct SportEntry {
    BroadcastSport value;
    std::string_view raw;
    bool supportsLocalScoring;
    std::optional<std::string_view> localFormatField;
};

constexpr EnumTable catalogue(std::array<SportEntry, 14>{{
    {BroadcastSport::volleyball, "volleyball", true, "period_format"},
    {BroadcastSport::water_polo, "water_polo", true, std::nullopt},
    {BroadcastSport::basketball, "basketball", true, "period_structure"},
    {BroadcastSport::soccer, "soccer", true, std::nullopt},
    {BroadcastSport::field_hockey, "field_hockey", true, "period_structure"},
    {BroadcastSport::football, "football", true, "period_structure"},
    {BroadcastSport::flag_football, "flag_football", true, "period_structure"},
    {BroadcastSport::baseball, "baseball", true, "scheduled_innings"},
    {BroadcastSport::softball, "softball", true, "scheduled_innings"},
    {BroadcastSport::lacrosse, "lacrosse", true, std::nullopt},
    {BroadcastSport::rugby, "rugby", false, std::nullopt},
    {BroadcastSport::hockey, "hockey", false, std::nullopt},
    {BroadcastSport::tennis, "tennis", false, std::nullopt},
    {BroadcastSport::other, "other", false, std::nullopt},
}});
static_assert(catalogue.lists(allBroadcastSports));

}  // namespace

std::string_view rawValue(BroadcastSport sport) {
    return catalogue[sport].raw;
}

std::string title(BroadcastSport sport) {
    std::string words(rawValue(sport));
    std::replace(words.begin(), words.end(), '_', ' ');
    return text::capitalized(words);
}

bool supportsLocalScoring(BroadcastSport sport) {
    return catalogue[sport].supportsLocalScoring;
}

std::optional<std::string_view> localFormatField(BroadcastSport sport) {
    return catalogue[sport].localFormatField;
}

std::optional<BroadcastSport> broadcastSportFromRawValue(std::string_view text) {
    return catalogue.parse(text);
}

std::optional<BroadcastSport> matchingBroadcastSport(std::string_view text) {
    std::string key = text::lowercased(text::trimmed(text));
    std::replace(key.begin(), key.end(), ' ', '_');
    return broadcastSportFromRawValue(key);
}

BroadcastSport JsonDecode<BroadcastSport>::decode(const JsonNode& node) {
    return catalogue.decode(node, "is not a sport of the catalogue");
}

}  // namespace quelvo
