/*
 * Answers text, title and JSON questions about inset corners from a single constexpr table, so the
 * three stay consistent with each other.
 */
#include "graphics/PiPCorner.hpp"

#include "base/EnumTable.hpp"

namespace quelvo {

namespace {

constexpr EnumTable corners(std::array<EnumName<PiPCorner>, 4>{{
    {PiPCorner::topLeft, "topLeft", "Top left"},
    {PiPCorner::topRight, "topRight", "Top right"},
    {PiPCorner::bottomLeft, "bottomLeft", "Bottom left"},
    {PiPCorner::bottomRight, "bottomRight", "Bottom right"},
}});
// Checked while compiling, against the list the header derives from its own table.
static_assert(corners.lists(allPiPCorners));

}  // namespace

std::string_view rawValue(PiPCorner corner) {
    return corners[corner].raw;
}

std::optional<PiPCorner> pipCorner(std::string_view text) {
    return corners.parse(text);
}

std::string_view title(PiPCorner corner) {
    return corners[corner].title;
}

// The node is passed along with the wording for a refused value.
PiPCorner JsonDecode<PiPCorner>::decode(const JsonNode& node) {
    return corners.decode(node, "is not a picture-in-picture corner");
}

}  // namespace quelvo
