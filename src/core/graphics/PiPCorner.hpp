#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "base/JsonReader.hpp"

namespace quelvo {

// The corner of the picture-in-picture inset. Raw value: the case name.
enum class PiPCorner { topLeft, topRight, bottomLeft, bottomRight };

inline constexpr std::array<PiPCorner, 4> allPiPCorners{
    PiPCorner::topLeft, PiPCorner::topRight, PiPCorner::bottomLeft, PiPCorner::bottomRight};

std::string_view rawValue(PiPCorner corner);
std::optional<PiPCorner> pipCorner(std::string_view rawValue);
std::string_view title(PiPCorner corner);

// In JSON, the raw value; any other string is refused.
template <>
struct JsonDecode<PiPCorner> {
    static PiPCorner decode(const JsonNode& node);
};

}  // namespace quelvo
