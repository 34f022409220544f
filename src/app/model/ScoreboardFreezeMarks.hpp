/*
 * Counts the operator's freeze marks and keeps the time of the latest, publishing both so that
 * observers can follow them.
 */
#pragma once

#include <cstdint>
#include <optional>

#include "model/Published.hpp"
#include "platform/Clock.hpp"

namespace quelvo {

// The scoreboard freezes the operator marked in this broadcast, and when the latest was.
class ScoreboardFreezeMarks {
  public:
    // Two marks leave a count of 2 and the second one's time; the earlier time is not kept.
    void mark(WallTime now) {
        scoreboardFreezeMarks_.assign(scoreboardFreezeMarks_.get() + 1);
        scoreboardLastFreezeMark_.assign(now);
    }
    // Returns both values to their starting state, zero and no time.
    void clear() {
        scoreboardFreezeMarks_.assign(0);
        scoreboardLastFreezeMark_.assign(std::nullopt);
    }

    const Published<std::int64_t>& scoreboardFreezeMarks() const { return scoreboardFreezeMarks_; }
    const Published<std::optional<WallTime>>& scoreboardLastFreezeMark() const {
        return scoreboardLastFreezeMark_;
    }

  private:
    Published<std::optional<WallTime>, ScoreboardFreezeMarks> scoreboardLastFreezeMark_;
    Published<std::int64_t, ScoreboardFreezeMarks> scoreboardFreezeMarks_{0};
};

}  // namespace quelvo
