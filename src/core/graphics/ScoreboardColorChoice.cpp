/*
 * Answers name, title and parsing lookups for the colour choices from one table, so a raw name and
 * its title cannot come from different rows.
 */
#include "graphics/ScoreboardColorChoice.hpp"

#include "base/EnumTable.hpp"

namespace quelvo {

namespace {

constexpr EnumTable choices(std::array<EnumName<ScoreboardColorChoice>, 5>{{
    {ScoreboardColorChoice::quelvo, "quelvo", "Quelvo default"},
    {ScoreboardColorChoice::neutralOne, "neutralOne", "Neutral 1"},
    {ScoreboardColorChoice::neutralTwo, "neutralTwo", "Neutral 2"},
    {ScoreboardColorChoice::teamOne, "teamOne", "Team color 1"},
    {ScoreboardColorChoice::teamTwo, "teamTwo", "Team color 2"},
}});
// Checked at compile time against the shared list of choices, so a mismatch stops the build
// instead of surfacing in a lookup.
static_assert(choices.lists(allScoreboardColorChoices));

}  // namespace

std::string_view rawValue(ScoreboardColorChoice choice) {
    return choices[choice].raw;
}

std::optional<ScoreboardColorChoice> scoreboardColorChoice(std::string_view text) {
    return choices.parse(text);
}

std::string_view title(ScoreboardColorChoice choice) {
    return choices[choice].title;
}

}  // namespace quelvo
