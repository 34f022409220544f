#pragma once

#include <cstdint>
#include <vector>

#include "media/I420Frame.hpp"
#include "media/ProgramFrame.hpp"

namespace quelvo {

// One tick of program for the publisher: the picture, 3200 samples and the tick, and the picture
// in the encoders' form when the engine converted it for the tick (shared with the recorder).
struct ProgramPacket {
    FrameRef video;
    std::vector<float> samples;
    std::int64_t tick = 0;
    I420FrameRef i420;
};

// The engine's side of the publisher: stopping it (from any thread, it guards itself) and its
// mailbox, which takes a packet under its own lock and returns at once.
class ProgramPublishing {
  public:
    virtual ~ProgramPublishing() = default;
    virtual void stop() = 0;
    virtual void submit(ProgramPacket packet) = 0;
    // Whether submitted packets are taken now, so the tick's picture is worth converting.
    virtual bool active() const = 0;
};

}  // namespace quelvo
