#pragma once

#include <optional>
#include <string_view>

#include "graphics/Geometry.hpp"
#include "graphics/PiPCorner.hpp"
#include "graphics/ScoreboardPlacement.hpp"
#include "graphics/ScoreboardStyle.hpp"

namespace quelvo {

// The inset of a second camera in a corner of the program.
struct PictureInPicture {
    bool visible = false;
    PiPCorner corner = PiPCorner::topRight;

    // The 320x180 inset 32 pixels from its corner's edges; when the scoreboard is on and the
    // inset with its 3-pixel border meets the board's occupied rectangle, it steps 8 pixels
    // clear of the board vertically. `visible` is not consulted.
    Rect rect(bool scoreboardEnabled, ScoreboardPlacement placement, ScoreboardStyle style,
              std::optional<std::string_view> sport) const;

    friend bool operator==(const PictureInPicture&, const PictureInPicture&) = default;
};

}  // namespace quelvo
