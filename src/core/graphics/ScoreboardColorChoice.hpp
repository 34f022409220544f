/*
 * Defines the background colour choices with one compile-time table of raw names and titles, from
 * which the list of all choices and the parser are both derived.
 */
#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "base/EnumTable.hpp"

namespace quelvo {

// The operator's background colour for the scoreboard and the banner. Raw value: the case name.
enum class ScoreboardColorChoice { quelvo, neutralOne, neutralTwo, teamOne, teamTwo };

template <>
struct EnumRows<ScoreboardColorChoice> {
    // A new case needs its own row and a larger array size; the enum alone does not extend the
    // list or the parser.
    static constexpr EnumTable table{std::array<EnumName<ScoreboardColorChoice>, 5>{{
        {ScoreboardColorChoice::quelvo, "quelvo", "Quelvo default"},
        {ScoreboardColorChoice::neutralOne, "neutralOne", "Neutral 1"},
        {ScoreboardColorChoice::neutralTwo, "neutralTwo", "Neutral 2"},
        {ScoreboardColorChoice::teamOne, "teamOne", "Team color 1"},
        {ScoreboardColorChoice::teamTwo, "teamTwo", "Team color 2"},
    }}};
};

inline constexpr auto allScoreboardColorChoices = EnumRows<ScoreboardColorChoice>::table.values();

inline std::optional<ScoreboardColorChoice> scoreboardColorChoice(std::string_view raw) {
    return enumFromRaw<ScoreboardColorChoice>(raw);
}

}  // namespace quelvo
