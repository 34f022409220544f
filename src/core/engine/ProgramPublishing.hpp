#pragma once

#include <cstdint>
#include <vector>

#include "media/ProgramFrame.hpp"

namespace quelvo {

// One tick of program for the publisher: the picture, 3200 samples and the tick.
struct ProgramPacket {
    FrameRef video;
    std::vector<float> samples;
    std::int64_t tick = 0;
};

// The engine's side of the publisher: stopping it (from any thread, it guards itself) and its
// mailbox, which takes a packet under its own lock and returns at once.
class ProgramPublishing {
  public:
    virtual ~ProgramPublishing() = default;
    virtual void stop() = 0;
    virtual void submit(ProgramPacket packet) = 0;
};

}  // namespace quelvo
