#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "media/ProgramFrame.hpp"
#include "media/QuelvoFormat.hpp"

namespace quelvo {

// Frames of one size, reused: a frame goes back to the pool when its last reference is
// released, so a reader that still holds a published frame never sees it overwritten.
// The pool may be destroyed before its frames; they are then simply freed.
class FramePool {
  public:
    explicit FramePool(std::int32_t width = QuelvoFormat::width,
                       std::int32_t height = QuelvoFormat::height, std::size_t maximumIdle = 8);

    // A frame for the caller to fill (contents are whatever the last user left).
    std::shared_ptr<ProgramFrame> make();

    std::size_t idleCount() const;
    std::size_t createdCount() const;

  private:
    struct State {
        std::mutex mutex;
        std::vector<std::unique_ptr<ProgramFrame>> idle;
        std::size_t created = 0;
        std::size_t maximumIdle = 0;
    };

    std::int32_t width_;
    std::int32_t height_;
    std::shared_ptr<State> state_;
};

}  // namespace quelvo
