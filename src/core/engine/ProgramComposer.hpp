#pragma once

#include <cstdint>

#include "media/ProgramFrame.hpp"

namespace quelvo {

// Composes one program frame from the camera on air; the renderer implements it. A throw is
// an operator-facing failure of that tick.
class ProgramComposer {
  public:
    virtual ~ProgramComposer() = default;
    virtual FrameRef compose(const FrameRef& camera, std::int64_t tick, bool testPattern) = 0;
};

}  // namespace quelvo
