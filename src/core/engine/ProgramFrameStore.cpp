#include "engine/ProgramFrameStore.hpp"

#include <utility>

namespace quelvo {

void ProgramFrameStore::publish(FrameRef frame) {
    FrameRef previous;
    {
        std::lock_guard lock(mutex_);
        previous = std::exchange(frame_, std::move(frame));
    }
    // The old frame is released outside the lock: its last release may recycle it.
}

FrameRef ProgramFrameStore::latest() const {
    std::lock_guard lock(mutex_);
    return frame_;
}

}  // namespace quelvo
