#pragma once

#include <cmath>
#include <cstddef>
#include <deque>
#include <limits>
#include <optional>
#include <utility>

namespace quelvo {

// The last frames of a secondary camera with their host-clock times, oldest first, from which
// each tick takes its inset frame. `Frame` is the shared frame handle (the engine's FrameRef);
// a history keeps at most `capacity` frames alive. Used on the media queue only.
template <class Frame>
class PiPFrames {
  public:
    static constexpr std::size_t capacity = 20;

    struct Entry {
        double time;
        Frame frame;
    };

    // A time that is not finite is ignored; a time earlier than the newest starts a new history
    // (the clock went back); an equal time is kept.
    void append(Frame frame, double time) {
        if (!std::isfinite(time)) return;
        if (!frames_.empty() && time < frames_.back().time) frames_.clear();
        frames_.push_back({time, std::move(frame)});
        while (frames_.size() > capacity) frames_.pop_front();
    }

    // Seconds since the newest frame; infinite without frames, never negative.
    double age(double now) const {
        if (frames_.empty()) return std::numeric_limits<double>::infinity();
        const double age = now - frames_.back().time;
        return age > 0 ? age : 0;
    }

    // The newest frame not later than `time`, forgetting the frames before it; nothing when
    // every frame is later, or when the chosen frame is `maximumAge` or more older than `now`.
    std::optional<Frame> frame(double time, double now, double maximumAge) {
        while (frames_.size() >= 2 && time >= frames_[1].time) frames_.pop_front();
        if (frames_.empty() || time < frames_.front().time) return std::nullopt;
        if (!(now - frames_.front().time < maximumAge)) return std::nullopt;
        return frames_.front().frame;
    }

    const std::deque<Entry>& frames() const { return frames_; }

  private:
    std::deque<Entry> frames_;
};

}  // namespace quelvo
