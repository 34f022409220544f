#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "media/ProgramFrame.hpp"

namespace quelvo {

// A highlight or clip being prepared or played: its picture and its decoded sound.
class HighlightPlayback {
  public:
    using Completion = std::function<void(std::optional<std::string> error)>;

    virtual ~HighlightPlayback() = default;

    virtual void prepare(const std::filesystem::path& file, double duration, bool still,
                         bool audioOnly, Completion completion) = 0;
    virtual FrameRef frame(double seconds) = 0;
    // One tick (3200 floats) from `seconds`, zero past the end and once stopped.
    virtual std::vector<float> audio(double seconds) = 0;
    virtual void stop() = 0;
};

}  // namespace quelvo
