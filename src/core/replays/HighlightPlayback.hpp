#pragma once

#include <exception>
#include <filesystem>
#include <functional>
#include <vector>

#include "media/ProgramFrame.hpp"

namespace quelvo {

// A highlight or clip being prepared or played: its picture and its decoded sound.
class HighlightPlayback {
  public:
    // Called once: no error on success, else a QuelvoError with the operator's text.
    using Completion = std::function<void(std::exception_ptr error)>;

    virtual ~HighlightPlayback() = default;

    virtual void prepare(const std::filesystem::path& file, double duration, bool still,
                         bool audioOnly, Completion completion) = 0;
    virtual FrameRef frame(double seconds) = 0;
    // One tick (3200 floats) from `seconds`, zero past the end and once stopped.
    virtual std::vector<float> audio(double seconds) = 0;
    virtual void stop() = 0;
};

}  // namespace quelvo
