#pragma once

#include <cstdint>
#include <optional>

namespace quelvo {

// The tick arithmetic of the program: tick n stands for epoch + n / 30, and the program runs a
// staging delay behind the host clock so that captured media stamped up to a tick's time has
// arrived when the tick renders.
class FrameClock {
  public:
    static constexpr double stagingDelay = 0.15;
    static constexpr std::int64_t ticksPerSecond = 30;
    // Catching up more than this many ticks beyond the next one pauses instead.
    static constexpr std::int64_t maximumCatchUp = 90;

    struct Due {
        std::int64_t target;
        std::int64_t missed;  // due ticks beyond the next one
        bool paused;          // too far behind: only the target is rendered
    };

    // epoch = now - 0.15, tick = -1.
    void start(double now);
    // floor((now - 0.15 - epoch) x 30); none when `now` is not finite.
    std::optional<std::int64_t> target(double now) const;
    // What a timer event at `now` has to render; none when nothing is due.
    std::optional<Due> due(double now) const;
    // Skips to just before the target, so that the target is the next tick rendered.
    void skipTo(std::int64_t target) { tick_ = target - 1; }
    std::int64_t advance() { return ++tick_; }

    double frameTime(std::int64_t tick) const { return double(tick) / ticksPerSecond + epoch_; }
    double epoch() const { return epoch_; }
    std::int64_t tick() const { return tick_; }

  private:
    double epoch_ = 0;
    std::int64_t tick_ = -1;
};

}  // namespace quelvo
