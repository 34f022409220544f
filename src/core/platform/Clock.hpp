#pragma once

#include <chrono>

namespace quelvo {

using Nanoseconds = std::chrono::nanoseconds;
using WallTime = std::chrono::system_clock::time_point;

// Host time: CLOCK_MONOTONIC. Capture timestamps, ticks, ages and timeouts are read from it.
class MonotonicClock {
  public:
    virtual ~MonotonicClock() = default;
    virtual Nanoseconds now() const = 0;
};

// Calendar time (CLOCK_REALTIME), only for dates that are written down or shown.
class WallClock {
  public:
    virtual ~WallClock() = default;
    virtual WallTime now() const = 0;
};

// Time that keeps counting while the machine sleeps (CLOCK_BOOTTIME), for long deadlines.
class ContinuousClock {
  public:
    virtual ~ContinuousClock() = default;
    virtual Nanoseconds now() const = 0;
};

class SystemMonotonicClock final : public MonotonicClock {
  public:
    Nanoseconds now() const override;
};

class SystemWallClock final : public WallClock {
  public:
    WallTime now() const override;
};

class SystemContinuousClock final : public ContinuousClock {
  public:
    Nanoseconds now() const override;
};

// A settable wall and continuous clock for tests.
class ManualWallClock final : public WallClock {
  public:
    explicit ManualWallClock(WallTime start = WallTime{}) : now_(start) {}
    WallTime now() const override { return now_; }
    void set(WallTime time) { now_ = time; }
    void advance(Nanoseconds by) { now_ += std::chrono::duration_cast<WallTime::duration>(by); }

  private:
    WallTime now_;
};

inline double toSeconds(Nanoseconds time) {
    return std::chrono::duration<double>(time).count();
}

inline Nanoseconds fromSeconds(double seconds) {
    return std::chrono::duration_cast<Nanoseconds>(std::chrono::duration<double>(seconds));
}

}  // namespace quelvo
