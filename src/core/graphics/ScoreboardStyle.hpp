#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "graphics/Geometry.hpp"

namespace quelvo {

// How the score overlay is drawn. The raw value is the case name.
enum class ScoreboardStyle { classic, sportsTV, clear, compact };

inline constexpr std::array<ScoreboardStyle, 4> allScoreboardStyles{
    ScoreboardStyle::classic, ScoreboardStyle::sportsTV, ScoreboardStyle::clear,
    ScoreboardStyle::compact};

std::string_view rawValue(ScoreboardStyle style);
// Exact and case-sensitive: "Classic" is no style.
std::optional<ScoreboardStyle> scoreboardStyle(std::string_view rawValue);
std::string_view title(ScoreboardStyle style);

// The design size of the board; compact for volleyball stacks two rows with a set column.
Size baseSize(ScoreboardStyle style, std::optional<std::string_view> sport = std::nullopt);
double scale(ScoreboardStyle style, std::optional<std::string_view> sport = std::nullopt);
// The base size times the scale.
Size size(ScoreboardStyle style, std::optional<std::string_view> sport = std::nullopt);

}  // namespace quelvo
