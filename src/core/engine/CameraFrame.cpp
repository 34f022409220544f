/*
 * Gives out a BGRA picture from state that all copies share. A finished picture is returned as it
 * is; a captured one is converted at the first request, and later requests through any copy get
 * that result.
 */
#include "engine/CameraFrame.hpp"

#include <algorithm>
#include <cmath>
#include <exception>
#include <utility>

#include "media/QuelvoFormat.hpp"

namespace quelvo {

CameraFrame::CameraFrame(FrameRef picture) : state_(std::make_shared<State>()) {
    state_->picture = std::move(picture);
}

CameraFrame::CameraFrame(CapturedVideoFrame captured, std::shared_ptr<FramePool> pool)
    : state_(std::make_shared<State>()) {
    state_->captured = std::move(captured);
    state_->pool = std::move(pool);
}

FrameRef CameraFrame::picture() const {
    if (!state_->captured) return state_->picture;
    // Taking the captured frame out first limits conversion to one attempt: after a failure later
    // calls return the still empty `picture`.
    const CapturedVideoFrame captured = *std::exchange(state_->captured, std::nullopt);
    if (captured.width <= 0 || captured.height <= 0) return nullptr;
    // The renderer letterboxes by the same scale, so the frame arrives at the size it is drawn.
    const double scale = std::min(double(QuelvoFormat::width) / captured.width,
                                  double(QuelvoFormat::height) / captured.height);
    // A capture twice the program's size gets scale 0.5; the minimum of 1 keeps a very thin
    // picture from rounding to zero.
    const int width = std::max(1, int(std::lround(captured.width * scale)));
    const int height = std::max(1, int(std::lround(captured.height * scale)));
    auto frame = std::exchange(state_->pool, nullptr)->make(width, height);
    try {
        captured.convertToBGRA(reinterpret_cast<std::uint8_t*>(frame->bytes().data()),
                               int(frame->bytesPerRow()), width, height);
    } catch (const std::exception&) {
        return nullptr;
    }
    state_->picture = std::move(frame);
    return state_->picture;
}

}  // namespace quelvo
