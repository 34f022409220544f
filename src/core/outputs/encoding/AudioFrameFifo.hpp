#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace quelvo {

// Interleaved samples of `frameSize` sample frames that start at `position` (in sample frames).
struct AudioFrame {
    std::vector<float> samples;
    std::int64_t position = 0;
};

// Turns blocks of any length (1600 sample frames per tick) into the fixed frames an audio
// encoder takes (1024 for AAC). Each block carries its own position; when a block does not
// start where the previous one ended, the open frame is completed with silence and the new
// block starts a frame of its own at its position, so a gap in the input stays a gap in time.
class AudioFrameFifo {
  public:
    AudioFrameFifo(std::size_t frameSize, std::size_t channels);

    // Throws std::invalid_argument for a block of partial sample frames or one that starts
    // before the end of the previous block.
    std::vector<AudioFrame> push(std::span<const float> interleaved, std::int64_t position);
    // The open frame completed with silence, if any samples wait.
    std::optional<AudioFrame> flush();

    std::size_t frameSize() const { return frameSize_; }

  private:
    std::size_t frameSize_;
    std::size_t channels_;
    std::vector<float> pending_;
    std::int64_t pendingPosition_ = 0;
    std::optional<std::int64_t> end_;
};

}  // namespace quelvo
