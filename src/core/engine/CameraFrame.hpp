#pragma once

#include <memory>
#include <optional>

#include "media/CapturedVideoFrame.hpp"
#include "media/ProgramFrame.hpp"

namespace quelvo {

// A camera picture on its way into the program: a BGRA frame already, or a captured one that
// is converted, scaled to fit the program picture, only when a tick uses it, and then kept.
// Copies share that one conversion. Used on the media executor.
class CameraFrame {
  public:
    // Implicit: a BGRA frame is a camera frame as it is.
    CameraFrame(FrameRef picture);
    explicit CameraFrame(CapturedVideoFrame captured);

    // None when the captured bytes do not hold the picture they declare.
    FrameRef picture() const;

  private:
    struct State {
        std::optional<CapturedVideoFrame> captured;
        FrameRef picture;
    };
    std::shared_ptr<State> state_;
};

}  // namespace quelvo
