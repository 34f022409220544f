#pragma once

#include <optional>
#include <string>

#include "base/ByteEncoding.hpp"

namespace quelvo {

// A simulated game clock counting down, which produces the controller's own clock frames so that
// framing, checksum, display and staleness can be rehearsed without a controller. Times are
// seconds of the caller's monotonic clock; the simulator reads no clock itself.
class ClockSimulator {
  public:
    static constexpr int maxStartSeconds = 5999;

    // Starts or stops the countdown; time that passes while stopped does not count.
    void setRunning(bool running, double now);
    // Sets the start value (clamped to 0 ... 5999) and restarts from it; a running clock keeps
    // running.
    void reset(int seconds, double now);

    // "8:00", "0:05", "99:59": the ceiling of the remaining seconds.
    std::string text(double now) const;
    // One 30-byte frame of the clock item carrying text(now), or nothing while interrupted.
    std::optional<Bytes> packet(double now) const;

    bool running() const { return running_; }
    int startSeconds() const { return startSeconds_; }
    // While interrupted no frames come, as if the feed were cut; the countdown goes on.
    bool interrupted() const { return interrupted_; }
    void setInterrupted(bool interrupted) { interrupted_ = interrupted; }
    // A looping countdown starts over from startSeconds when it passes zero.
    bool looping() const { return looping_; }
    void setLooping(bool looping) { looping_ = looping; }

  private:
    double value(double now) const;

    bool running_ = false;
    bool interrupted_ = false;
    bool looping_ = true;
    int startSeconds_ = 480;
    double remaining_ = 480.0;  // seconds left at anchor_
    double anchor_ = 0.0;
};

}  // namespace quelvo
