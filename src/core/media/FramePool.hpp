#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <mutex>
#include <vector>

#include "media/ProgramFrame.hpp"
#include "media/QuelvoFormat.hpp"

namespace quelvo {

// Frames reused rather than allocated for each picture: a frame goes back to the pool when its
// last reference is released, so a reader that still holds a published frame never sees it
// overwritten. The pool may be destroyed before its frames; they are then simply freed.
// `Frame` is made from its width and height and tells them back. Frames a burst left idle are
// freed once a whole window of pictures went by without needing them, so that a moment of load
// does not hold its memory for the rest of the broadcast.
template <typename Frame>
class FramePoolOf {
  public:
    // About a minute of pictures at the program's rate.
    static constexpr std::size_t decayWindow = 1800;

    explicit FramePoolOf(std::int32_t width = QuelvoFormat::width,
                         std::int32_t height = QuelvoFormat::height, std::size_t maximumIdle = 8)
        : width_(width), height_(height), state_(std::make_shared<State>()) {
        state_->maximumIdle = maximumIdle;
    }

    // A frame of the pool's size for the caller to fill (contents are whatever the last user
    // left).
    std::shared_ptr<Frame> make() { return make(width_, height_); }

    // A frame of another size; idle frames of a different size are freed, since a source
    // changes its size rarely.
    std::shared_ptr<Frame> make(std::int32_t width, std::int32_t height) {
        std::unique_ptr<Frame> frame = takeIdle(width, height);
        if (!frame) {
            frame = std::make_unique<Frame>(width, height);
            std::lock_guard lock(state_->mutex);
            ++state_->created;
        }
        std::weak_ptr<State> pool = state_;
        return std::shared_ptr<Frame>(frame.release(), [pool](Frame* released) {
            std::unique_ptr<Frame> owned(released);
            if (auto state = pool.lock()) state->giveBack(std::move(owned));
        });
    }

    std::size_t idleCount() const {
        std::lock_guard lock(state_->mutex);
        return state_->idle.size();
    }

    std::size_t createdCount() const {
        std::lock_guard lock(state_->mutex);
        return state_->created;
    }

  private:
    struct State {
        std::mutex mutex;
        std::vector<std::unique_ptr<Frame>> idle;
        std::size_t created = 0;
        std::size_t maximumIdle = 0;
        // The fewest idle frames seen since the window began, and the pictures made in it.
        std::size_t idleLowWater = 0;
        std::size_t madeInWindow = 0;

        void giveBack(std::unique_ptr<Frame> frame) {
            std::lock_guard lock(mutex);
            if (idle.size() < maximumIdle) idle.push_back(std::move(frame));
        }
    };

    std::unique_ptr<Frame> takeIdle(std::int32_t width, std::int32_t height) {
        std::vector<std::unique_ptr<Frame>> stale;
        std::lock_guard lock(state_->mutex);
        auto& idle = state_->idle;
        if (!idle.empty() && (idle.back()->width() != width || idle.back()->height() != height)) {
            stale.swap(idle);
        }
        std::unique_ptr<Frame> frame;
        if (!idle.empty()) {
            frame = std::move(idle.back());
            idle.pop_back();
        }
        decay(stale);
        return frame;
    }

    // Moves out the frames that stayed idle through a whole window, but one spare, for the
    // caller to free outside the lock.
    void decay(std::vector<std::unique_ptr<Frame>>& unneeded) {
        auto& state = *state_;
        state.idleLowWater = std::min(state.idleLowWater, state.idle.size());
        if (++state.madeInWindow < decayWindow) return;
        const std::size_t spare = std::min<std::size_t>(state.idleLowWater, 1);
        // The frames reused last stand at the back; the cold ones go.
        const auto cold = state.idle.begin() + std::ptrdiff_t(state.idleLowWater - spare);
        std::move(state.idle.begin(), cold, std::back_inserter(unneeded));
        state.idle.erase(state.idle.begin(), cold);
        state.idleLowWater = state.idle.size();
        state.madeInWindow = 0;
    }

    std::int32_t width_;
    std::int32_t height_;
    std::shared_ptr<State> state_;
};

using FramePool = FramePoolOf<ProgramFrame>;

}  // namespace quelvo
