#pragma once

#include <exception>
#include <filesystem>
#include <functional>

#include "media/ProgramFrame.hpp"

namespace quelvo {

// A player of one replay file or still image.
class ReplayPlayback {
  public:
    // Called once: no error on success, else a QuelvoError with the operator's text ("Replay has
    // no video", ...).
    using Completion = std::function<void(std::exception_ptr error)>;

    virtual ~ReplayPlayback() = default;

    virtual void prepare(const std::filesystem::path& file, bool still, Completion completion) = 0;
    // Never blocks; the frame for `seconds` from the clip's start, or none.
    virtual FrameRef frame(double seconds) = 0;
    virtual void stop() = 0;
};

}  // namespace quelvo
