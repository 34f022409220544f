#pragma once

#include <functional>
#include <optional>
#include <string>

namespace quelvo {

// The engine's side of the running recording: finishing it, with the error that ended it.
// The completion runs on the media executor once the recording and its manifest are done.
class ProgramRecording {
  public:
    virtual ~ProgramRecording() = default;
    virtual void finish(const std::optional<std::string>& error,
                        std::function<void()> completion) = 0;
};

}  // namespace quelvo
