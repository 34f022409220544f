/*
 * Ties each inset corner to its raw text and its display title in one table, from which the list
 * of corners is derived.
 */
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "base/EnumTable.hpp"

namespace quelvo {

// The corner of the picture-in-picture inset. Raw value: the case name.
enum class PiPCorner { topLeft, topRight, bottomLeft, bottomRight };

// This specialisation has to stand before allPiPCorners, whose initialiser already reads the
// table.
template <>
struct EnumRows<PiPCorner> {
    static constexpr EnumTable table{std::array<EnumName<PiPCorner>, 4>{{
        {PiPCorner::topLeft, "topLeft", "Top left"},
        {PiPCorner::topRight, "topRight", "Top right"},
        {PiPCorner::bottomLeft, "bottomLeft", "Bottom left"},
        {PiPCorner::bottomRight, "bottomRight", "Bottom right"},
    }}};
    static constexpr std::string_view refusal = "is not a picture-in-picture corner";
};

// Taken from the table's rows, so a corner added there appears here as well.
inline constexpr auto allPiPCorners = EnumRows<PiPCorner>::table.values();

inline std::optional<PiPCorner> pipCorner(std::string_view raw) {
    return enumFromRaw<PiPCorner>(raw);
}

}  // namespace quelvo
