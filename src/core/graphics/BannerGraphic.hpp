#pragma once

#include <optional>
#include <string>
#include <vector>

#include "graphics/BroadcastBanner.hpp"
#include "graphics/LogoCache.hpp"
#include "graphics/StillImage.hpp"

namespace quelvo {

// The operator's banner: a coloured box with an accent bar, up to two lines and a logo.
namespace BannerGraphic {

struct Line {
    std::string text;
    double size = 0;
    Rect rect;
};

struct Layout {
    // The logo's square; the logo is fitted 4 pixels inside it.
    std::optional<Rect> logoSquare;
    double textWidth = 0;
    std::vector<Line> lines;
};

// Each line shrinks by 1 from 30 (the first) or 25 until it fits the text width, down to 18.
Layout layout(const BroadcastBanner& banner, const Rect& box, bool hasLogo);
StillImage draw(const BroadcastBanner& banner, const Rect& box, LogoCache& logos);

}  // namespace BannerGraphic

}  // namespace quelvo
