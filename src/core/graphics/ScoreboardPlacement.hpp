#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "base/EnumTable.hpp"
#include "graphics/Geometry.hpp"
#include "graphics/ScoreboardStyle.hpp"

namespace quelvo {

// Where the score overlay stands in the program frame. The raw value is the case name.
enum class ScoreboardPlacement {
    topLeft,
    topCenter,
    topRight,
    bottomLeft,
    bottomCenter,
    bottomRight
};

template <>
struct EnumRows<ScoreboardPlacement> {
    static constexpr EnumTable table{std::array<EnumName<ScoreboardPlacement>, 6>{{
        {ScoreboardPlacement::topLeft, "topLeft", "Top left"},
        {ScoreboardPlacement::topCenter, "topCenter", "Top center"},
        {ScoreboardPlacement::topRight, "topRight", "Top right"},
        {ScoreboardPlacement::bottomLeft, "bottomLeft", "Bottom left"},
        {ScoreboardPlacement::bottomCenter, "bottomCenter", "Bottom center"},
        {ScoreboardPlacement::bottomRight, "bottomRight", "Bottom right"},
    }}};
};

inline constexpr auto allScoreboardPlacements = EnumRows<ScoreboardPlacement>::table.values();

// Exact and case-sensitive; "automatic" is no placement.
inline std::optional<ScoreboardPlacement> scoreboardPlacement(std::string_view raw) {
    return enumFromRaw<ScoreboardPlacement>(raw);
}
bool isTop(ScoreboardPlacement placement);

// The board in the frame, 16 pixels from the edges it stands against.
Rect boardRect(ScoreboardPlacement placement, ScoreboardStyle style = ScoreboardStyle::classic,
               std::optional<std::string_view> sport = std::nullopt);
// The board and the 28-pixel band beside it toward the middle of the frame, where the delayed
// score tag is drawn and other overlays must not go.
Rect occupiedRect(ScoreboardPlacement placement, ScoreboardStyle style = ScoreboardStyle::classic,
                  std::optional<std::string_view> sport = std::nullopt);
// Maps the drawing canvas (board at the design size, lower-left corner at (32, 32)) onto the
// board rectangle.
AffineTransform translation(ScoreboardPlacement placement,
                            ScoreboardStyle style = ScoreboardStyle::classic,
                            std::optional<std::string_view> sport = std::nullopt);

}  // namespace quelvo
