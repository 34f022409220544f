#pragma once

#include <cstdint>
#include <optional>

#include "model/Published.hpp"
#include "platform/Clock.hpp"

namespace quelvo {

// The scoreboard freezes the operator marked in this broadcast, and when the latest was.
class ScoreboardFreezeMarks {
  public:
    void mark(WallTime now) {
        scoreboardFreezeMarks.assign(scoreboardFreezeMarks.get() + 1);
        scoreboardLastFreezeMark.assign(now);
    }
    void clear() {
        scoreboardFreezeMarks.assign(0);
        scoreboardLastFreezeMark.assign(std::nullopt);
    }

    Published<std::int64_t> scoreboardFreezeMarks{0};
    Published<std::optional<WallTime>> scoreboardLastFreezeMark;
};

}  // namespace quelvo
