/*
 * Hands out frames whose deleter puts them back on a shared idle list. The deleter holds that
 * state weakly, so a frame may outlive the pool.
 */
#include "media/FramePool.hpp"

namespace quelvo {

FramePool::FramePool(std::int32_t width, std::int32_t height, std::size_t maximumIdle)
    : width_(width), height_(height), state_(std::make_shared<State>()) {
    state_->maximumIdle = maximumIdle;
}

std::shared_ptr<ProgramFrame> FramePool::make() {
    std::unique_ptr<ProgramFrame> frame;
    {
        std::lock_guard lock(state_->mutex);
        // The frame returned last is taken first.
        if (!state_->idle.empty()) {
            frame = std::move(state_->idle.back());
            state_->idle.pop_back();
        }
    }
    if (!frame) {
        // Allocation happens outside the lock, so other threads can take and return frames
        // meanwhile.
        frame = std::make_unique<ProgramFrame>(width_, height_);
        std::lock_guard lock(state_->mutex);
        ++state_->created;
    }
    std::weak_ptr<State> pool = state_;
    return std::shared_ptr<ProgramFrame>(frame.release(), [pool](ProgramFrame* released) {
        // Declared before the lock, so a frame over the idle limit is freed after the mutex is
        // released.
        std::unique_ptr<ProgramFrame> owned(released);
        if (auto state = pool.lock()) {
            std::lock_guard lock(state->mutex);
            if (state->idle.size() < state->maximumIdle) state->idle.push_back(std::move(owned));
        }
    });
}

std::size_t FramePool::idleCount() const {
    std::lock_guard lock(state_->mutex);
    return state_->idle.size();
}

std::size_t FramePool::createdCount() const {
    std::lock_guard lock(state_->mutex);
    return state_->created;
}

}  // namespace quelvo
