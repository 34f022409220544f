#include "media/FramePool.hpp"

namespace quelvo {

FramePool::FramePool(std::int32_t width, std::int32_t height, std::size_t maximumIdle)
    : width_(width), height_(height), shared_(std::make_shared<Shared>()) {
    shared_->maximumIdle = maximumIdle;
}

std::shared_ptr<ProgramFrame> FramePool::make() {
    std::unique_ptr<ProgramFrame> frame;
    {
        std::lock_guard lock(shared_->mutex);
        if (!shared_->idle.empty()) {
            frame = std::move(shared_->idle.back());
            shared_->idle.pop_back();
        }
    }
    if (!frame) {
        frame = std::make_unique<ProgramFrame>(width_, height_);
        std::lock_guard lock(shared_->mutex);
        ++shared_->created;
    }
    std::weak_ptr<Shared> pool = shared_;
    return std::shared_ptr<ProgramFrame>(frame.release(), [pool](ProgramFrame* released) {
        std::unique_ptr<ProgramFrame> owned(released);
        if (auto shared = pool.lock()) {
            std::lock_guard lock(shared->mutex);
            if (shared->idle.size() < shared->maximumIdle) shared->idle.push_back(std::move(owned));
        }
    });
}

std::size_t FramePool::idleCount() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->idle.size();
}

std::size_t FramePool::createdCount() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->created;
}

}  // namespace quelvo
