#pragma once

#include <string>

#include "games/AdHocBroadcast.hpp"
#include "games/LiveGame.hpp"
#include "games/OpponentBranding.hpp"
#include "games/SchoolRecordReader.hpp"
#include "graphics/Scoreboard.hpp"
#include "graphics/ScoreboardColors.hpp"

namespace quelvo {

// The game's fields of a scoreboard; everything else keeps the default board's values.
// `label` becomes the second part of the detail line.
Scoreboard scoreboardOf(const LiveGame& game, const std::string& label, bool enabled, bool stale);

// The scoreboard the broadcast starts with, made anew on every call.
Scoreboard scoreboardOf(const AdHocBroadcast& broadcast);

// The home team's colour pair (the away team's colours take no part).
ScoreboardColors scoreboardColorsOf(const AdHocBroadcast& broadcast);

// The school's colour texts, each checked: an invalid one becomes none.
ScoreboardColors scoreboardColorsOf(const SchoolColors& colors);

// Makes the entry the scoreboard's away team; the home side and the scores stay.
void applyBranding(const OpponentBranding& branding, Scoreboard& scoreboard);

}  // namespace quelvo
