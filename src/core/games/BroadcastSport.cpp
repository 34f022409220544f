/*
 * Converts between a sport's raw value and its readable title by swapping "_" and blanks.
 */
#include "games/BroadcastSport.hpp"

#include <algorithm>

#include "base/Text.hpp"

namespace quelvo {

std::string title(BroadcastSport sport) {
    std::string words(rawValue(sport));
    std::replace(words.begin(), words.end(), '_', ' ');
    return text::capitalized(words);
}

std::optional<BroadcastSport> matchingBroadcastSport(std::string_view text) {
    std::string key = text::lowercased(text::trimmed(text));
    // Blanks are replaced one for one, so "water  polo" with two blanks matches nothing.
    std::replace(key.begin(), key.end(), ' ', '_');
    return broadcastSportFromRawValue(key);
}

}  // namespace quelvo
