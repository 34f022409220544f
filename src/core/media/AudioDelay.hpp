#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace quelvo {

// Delays a stereo stream by whole milliseconds (0...2000) through a ring of interleaved floats.
class AudioDelay {
  public:
    static constexpr std::int64_t maximumMilliseconds = 2000;
    static constexpr std::int64_t floatsPerMillisecond = 96;

    // Clamps to 0...2000; setting the current value keeps the line and what it holds.
    void set(std::int64_t milliseconds);
    // Silence in the line; the delay itself stays.
    void clear();
    void process(std::span<float> samples);

    std::int64_t milliseconds() const { return milliseconds_; }
    std::size_t lineLength() const { return ring_.size(); }

  private:
    std::int64_t milliseconds_ = 0;
    std::vector<float> ring_;
    std::size_t cursor_ = 0;
};

}  // namespace quelvo
