#pragma once

#include "graphics/Geometry.hpp"
#include "graphics/LogoCache.hpp"
#include "graphics/Scoreboard.hpp"
#include "graphics/StillImage.hpp"

namespace quelvo {

// The classic board: a 510x140 box of two team rows under a stage line, with an optional clock,
// baseball diamond, sets column and the delayed-score notice. Laid out with its lower-left
// corner at (32, 32); `placement` moves it into the frame.
namespace ClassicScoreboardGraphic {

StillImage draw(const Scoreboard& score, bool isTop, LogoCache& logos,
                const AffineTransform& placement = {});

}  // namespace ClassicScoreboardGraphic

}  // namespace quelvo
