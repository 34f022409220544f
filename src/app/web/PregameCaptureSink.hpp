#pragma once

#include <functional>
#include <memory>
#include <mutex>

#include "engine/ProgramFrameStore.hpp"
#include "media/ProgramFrame.hpp"

namespace quelvo {

// Where the captured pictures of a web page go: into the source's frame store, but only once the
// page has painted something other than white, and never after the source stopped.
class PregameCaptureSink {
  public:
    // `firstFrame` runs once, on the capturing queue, after the first accepted frame is published.
    PregameCaptureSink(std::shared_ptr<ProgramFrameStore> frames, std::function<void()> firstFrame);

    // One captured picture, on the capturing queue.
    void accept(FrameRef frame);
    // No frame is published from now on, and the store is emptied.
    void deactivate();

    // True when all of a 64x36 grid of sample points are white (blue, green and red at least
    // 248): a page that has not painted yet.
    static bool isUnpaintedWhite(const ProgramFrame& frame);

  private:
    std::mutex lock_;
    const std::shared_ptr<ProgramFrameStore> frames_;
    const std::function<void()> firstFrame_;
    bool active_ = true;
    bool received_ = false;
};

}  // namespace quelvo
