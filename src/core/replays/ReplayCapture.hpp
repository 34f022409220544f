#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>

#include "media/ProgramFrame.hpp"
#include "replays/ReplayOptions.hpp"
#include "replays/ReplayStatus.hpp"

namespace quelvo {

// The rolling replay buffer. It works on its own queues; `onStatus` is called there after
// every change, so the engine hops back to its media executor before using the value.
class ReplayCapture {
  public:
    using StatusCallback = std::function<void(ReplayStatus)>;

    virtual ~ReplayCapture() = default;

    virtual void setOnStatus(StatusCallback callback) = 0;
    // A new generation: capturing on or off, ring emptied, status back to its initial values.
    virtual void reset(bool enabled) = 0;
    // Capturing off and ring emptied; a pending capture ends with its error.
    virtual void suspend() = 0;
    // Never blocks: a frame that finds no free slot is dropped.
    virtual void append(FrameRef frame, std::int64_t tick) = 0;
    // Cuts a replay around `tick` into a new file in `folder`; progress arrives as status.
    virtual void capture(std::int64_t tick, const std::filesystem::path& folder,
                         ReplayOptions options) = 0;
};

}  // namespace quelvo
