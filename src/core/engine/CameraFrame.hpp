#pragma once

#include <memory>
#include <optional>

#include "media/CapturedVideoFrame.hpp"
#include "media/FramePool.hpp"
#include "media/ProgramFrame.hpp"

namespace quelvo {

// A camera picture on its way into the program: a BGRA frame already, or a captured one that
// is converted, scaled to fit the program picture, only when a tick uses it, and then kept.
// Copies share that one conversion, made into a frame of the source's pool. Used on the media
// executor.
class CameraFrame {
  public:
    // Implicit: a BGRA frame is a camera frame as it is.
    CameraFrame(FrameRef picture);
    CameraFrame(CapturedVideoFrame captured, std::shared_ptr<FramePool> pool);

    // None when the captured bytes do not hold the picture they declare.
    FrameRef picture() const;

  private:
    struct State {
        std::optional<CapturedVideoFrame> captured;
        std::shared_ptr<FramePool> pool;
        FrameRef picture;
    };
    std::shared_ptr<State> state_;
};

}  // namespace quelvo
