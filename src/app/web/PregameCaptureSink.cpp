/*
 * Passes captured frames to the frame store under a lock that `deactivate` takes too, so a frame
 * is either published before the store is emptied or dropped.
 */
#include "web/PregameCaptureSink.hpp"

#include <algorithm>
#include <cstdint>

namespace quelvo {
namespace {

constexpr std::int32_t sampleRows = 36;
constexpr std::int32_t sampleColumns = 64;
constexpr std::uint8_t whiteFloor = 248;

}  // namespace

PregameCaptureSink::PregameCaptureSink(std::shared_ptr<ProgramFrameStore> frames,
                                       std::function<void()> firstFrame)
    : frames_(std::move(frames)), firstFrame_(std::move(firstFrame)) {}

void PregameCaptureSink::accept(FrameRef frame) {
    bool first = false;
    {
        std::lock_guard guard(lock_);
        // White holds frames back only until the first one is accepted; a page that turns white
        // later is still published.
        if (!active_ || (!received_ && isUnpaintedWhite(*frame))) return;
        frames_->publish(std::move(frame));
        first = !received_;
        received_ = true;
    }
    // Called with the lock released, so the callback may call `deactivate` without a deadlock.
    if (first) firstFrame_();
}

void PregameCaptureSink::deactivate() {
    std::lock_guard guard(lock_);
    active_ = false;
    frames_->publish(nullptr);
}

bool PregameCaptureSink::isUnpaintedWhite(const ProgramFrame& frame) {
    const std::int32_t width = frame.width();
    const std::int32_t height = frame.height();
    // An empty frame counts as unpainted, so it cannot become the first one.
    if (width <= 0 || height <= 0) return true;
    for (std::int32_t i = 0; i < sampleRows; ++i) {
        // At 720 rows the samples lie 20 apart, from 0 to 700; at 10 rows several samples share a
        // row.
        const std::int32_t y = std::min(height * i / sampleRows, height - 1);
        const auto row = frame.row(y);
        for (std::int32_t j = 0; j < sampleColumns; ++j) {
            const std::int32_t x = std::min(width * j / sampleColumns, width - 1);
            const auto* pixel = reinterpret_cast<const std::uint8_t*>(row.data()) + x * 4;
            if (pixel[0] < whiteFloor || pixel[1] < whiteFloor || pixel[2] < whiteFloor) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace quelvo
