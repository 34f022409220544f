#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace quelvo {

// The operator's background colour for the scoreboard and the banner. Raw value: the case name.
enum class ScoreboardColorChoice { quelvo, neutralOne, neutralTwo, teamOne, teamTwo };

inline constexpr std::array<ScoreboardColorChoice, 5> allScoreboardColorChoices{
    ScoreboardColorChoice::quelvo, ScoreboardColorChoice::neutralOne,
    ScoreboardColorChoice::neutralTwo, ScoreboardColorChoice::teamOne,
    ScoreboardColorChoice::teamTwo};

std::string_view rawValue(ScoreboardColorChoice choice);
std::optional<ScoreboardColorChoice> scoreboardColorChoice(std::string_view rawValue);
std::string_view title(ScoreboardColorChoice choice);

}  // namespace quelvo
