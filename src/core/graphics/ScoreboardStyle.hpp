#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "base/EnumTable.hpp"
#include "graphics/Geometry.hpp"

namespace quelvo {

// How the score overlay is drawn. The raw value is the case name.
enum class ScoreboardStyle { classic, sportsTV, clear, compact };

template <>
struct EnumRows<ScoreboardStyle> {
    static constexpr EnumTable table{std::array<EnumName<ScoreboardStyle>, 4>{{
        {ScoreboardStyle::classic, "classic", "Quelvo Classic"},
        {ScoreboardStyle::sportsTV, "sportsTV", "Quelvo SportsTV"},
        {ScoreboardStyle::clear, "clear", "Quelvo Clear"},
        {ScoreboardStyle::compact, "compact", "Quelvo Compact"},
    }}};
};

inline constexpr auto allScoreboardStyles = EnumRows<ScoreboardStyle>::table.values();

// Exact and case-sensitive: "Classic" is no style.
inline std::optional<ScoreboardStyle> scoreboardStyle(std::string_view raw) {
    return enumFromRaw<ScoreboardStyle>(raw);
}

// The design size of the board; compact for volleyball stacks two rows with a set column.
Size baseSize(ScoreboardStyle style, std::optional<std::string_view> sport = std::nullopt);
double scale(ScoreboardStyle style, std::optional<std::string_view> sport = std::nullopt);
// The base size times the scale.
Size size(ScoreboardStyle style, std::optional<std::string_view> sport = std::nullopt);

}  // namespace quelvo
