#pragma once

#include <cstdint>
#include <vector>

#include "media/FramePool.hpp"

namespace quelvo::peers {

// Program ticks made up for recorder tests and benchmarks: a moving picture with detail enough
// to give an encoder real work, and a continuous 440 Hz tone.
class SyntheticProgram {
  public:
    // The 1280x720 BGRA picture of `tick`.
    FrameRef frame(std::int64_t tick);
    // The 1600 interleaved stereo sample frames of `tick`.
    static std::vector<float> audio(std::int64_t tick);

  private:
    FramePool pool_;
};

}  // namespace quelvo::peers
