#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace quelvo {

// Arrived audio blocks kept by host-clock time, rendered into the exact span of a tick with
// silence where nothing arrived. Audio that arrives too late for its span is lost.
class AudioTimeline {
  public:
    static constexpr std::size_t maximumBlocks = 128;
    static constexpr double historySeconds = 1.0;

    // Ignores a non-finite time and an empty or odd-length block.
    void enqueue(std::span<const float> samples, double time);
    // Exactly 2 x frames floats for the span starting at `start`; a negative count gives none.
    std::vector<float> render(double start, std::int64_t frames);
    void clear() { blocks_.clear(); }

    std::size_t blockCount() const { return blocks_.size(); }

  private:
    struct Block {
        double time;
        std::vector<float> samples;
        std::int64_t frames() const { return static_cast<std::int64_t>(samples.size() / 2); }
    };

    std::vector<Block> blocks_;
};

}  // namespace quelvo
