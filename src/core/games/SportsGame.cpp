/*
 * Decodes a school event and builds the label that names it. Gender, level and sport are
 * independent optional texts, so the label is put together from whichever of them are present.
 */
#include "games/SportsGame.hpp"

#include <vector>

#include "base/Text.hpp"

namespace quelvo {

namespace {

// The known spellings match in any letter case, so "F" gives "Girls". Other text, such as "coed",
// is kept and only capitalized.
std::string genderWord(const std::optional<std::string>& gender) {
    if (!gender) return "";
    const std::string lower = text::lowercased(*gender);
    if (lower == "female" || lower == "girls" || lower == "f") return "Girls";
    if (lower == "male" || lower == "boys" || lower == "m") return "Boys";
    return text::capitalized(*gender);
}

}  // namespace

std::string SportsGame::label() const {
    const std::vector<std::string> words{genderWord(gender), level ? text::capitalized(*level) : "",
                                         sportName.value_or("")};
    std::string out;
    for (const std::string& word : words) {
        if (word.empty()) continue;
        // The space goes in front of a later word, so skipped words leave no gap: without a level
        // the label is "Girls Volleyball".
        if (!out.empty()) out += ' ';
        out += word;
    }
    return out;
}

// Only the id is required. The initializers must follow the order in which the struct declares its
// fields.
SportsGame JsonDecode<SportsGame>::decode(const JsonNode& node) {
    const JsonObjectReader row = node.object();
    return SportsGame{
        .id = row.required<Uuid>("id"),
        .schoolId = row.optional<Uuid>("schoolId"),
        .opponent = row.optional<std::string>("opponent"),
        .level = row.optional<std::string>("level"),
        .gender = row.optional<std::string>("gender"),
        .sportName = row.optional<std::string>("sportName"),
        .broadcastUrl = row.optional<std::string>("broadcastUrl"),
        .broadcastStatus = row.optional<std::string>("broadcastStatus"),
        .schoolTimezone = row.optional<std::string>("schoolTimezone"),
        .zorvantaGameId = row.optional<Uuid>("zorvantaGameId"),
    };
}

}  // namespace quelvo
