#include "graphics/PiPCorner.hpp"

namespace quelvo {

std::string_view rawValue(PiPCorner corner) {
    switch (corner) {
        case PiPCorner::topLeft:
            return "topLeft";
        case PiPCorner::topRight:
            return "topRight";
        case PiPCorner::bottomLeft:
            return "bottomLeft";
        case PiPCorner::bottomRight:
            return "bottomRight";
    }
    return "topRight";
}

std::optional<PiPCorner> pipCorner(std::string_view text) {
    for (PiPCorner corner : allPiPCorners) {
        if (rawValue(corner) == text) return corner;
    }
    return std::nullopt;
}

std::string_view title(PiPCorner corner) {
    switch (corner) {
        case PiPCorner::topLeft:
            return "Top left";
        case PiPCorner::topRight:
            return "Top right";
        case PiPCorner::bottomLeft:
            return "Bottom left";
        case PiPCorner::bottomRight:
            return "Bottom right";
    }
    return "Top right";
}

PiPCorner JsonDecode<PiPCorner>::decode(const JsonNode& node) {
    const auto corner = pipCorner(node.as<std::string>());
    if (!corner) node.fail("is not a picture-in-picture corner");
    return *corner;
}

}  // namespace quelvo
