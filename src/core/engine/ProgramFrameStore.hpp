#pragma once

#include <mutex>

#include "media/ProgramFrame.hpp"

namespace quelvo {

// The latest frame of the program or of one camera, shared with the monitors by reference.
// The lock is held only for the swap or the read; nobody ever waits for the engine here.
class ProgramFrameStore {
  public:
    void publish(FrameRef frame);
    FrameRef latest() const;

  private:
    mutable std::mutex mutex_;
    FrameRef frame_;
};

}  // namespace quelvo
