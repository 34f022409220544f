#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "graphics/Canvas.hpp"
#include "graphics/LogoCache.hpp"
#include "graphics/Scoreboard.hpp"
#include "graphics/StillImage.hpp"

namespace quelvo {

// The sportsTV strip, the clear style (outlined text over the picture) and the compact board.
// Each is laid out at its design size with its lower-left corner at (32, 32); `placement`
// moves it into the frame.
namespace SportsScoreboardGraphics {

struct TeamColors {
    std::string home;
    std::string away;
};

// Home: its primary colour, else the board's background, else "#091626". Away: its primary
// colour, else the branding's, else "#383E48". Only valid colour texts count, normalised.
TeamColors teamColors(const Scoreboard& score);

StillImage draw(const Scoreboard& score, bool isTop, LogoCache& logos,
                const AffineTransform& placement = {});

// The logo fitted into the square, or a disc in the team colour with the badge letters (or the
// name's initials).
void drawTeamLogo(Canvas& canvas, LogoCache& logos, const std::optional<LogoFile>& logo,
                  std::string_view name, const std::optional<std::string>& badge,
                  std::string_view hex, const Rect& rect);

// The compact board's shrink-to-fit sizes: names from 20 to 14, scores from 27 to 16.
double compactNameSize(std::string_view name, double width);
double compactScoreSize(std::string_view score);
// The clear style's score: from 62 down to 40, since Inter's bold figures set three digits
// wider than the 120-pixel column at 62.
double clearScoreSize(std::string_view score);

}  // namespace SportsScoreboardGraphics

}  // namespace quelvo
