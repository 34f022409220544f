/*
 * Cuts interleaved blocks into fixed-size frames, each stamped with the position of its first
 * sample frame. push() fills the open frame across calls and emits it when full; flush() pads a
 * partly filled one with zeros. Both share pending_ and its position, and end_ remembers where the
 * last block stopped so that gaps are noticed.
 */
#include "outputs/encoding/AudioFrameFifo.hpp"

#include <algorithm>
#include <stdexcept>

namespace quelvo {

AudioFrameFifo::AudioFrameFifo(std::size_t frameSize, std::size_t channels)
    : frameSize_(frameSize), channels_(channels) {
    if (frameSize == 0 || channels == 0) throw std::invalid_argument("empty audio frame format");
    pending_.reserve(frameSize * channels);
}

std::vector<AudioFrame> AudioFrameFifo::push(std::span<const float> interleaved,
                                             std::int64_t position) {
    if (interleaved.size() % channels_ != 0) {
        throw std::invalid_argument("audio block of partial sample frames");
    }
    if (end_ && position < *end_) throw std::invalid_argument("audio block out of order");

    std::vector<AudioFrame> frames;
    if (end_ && position != *end_) {
        // After 1600 sample frames at 0, 576 wait at 1024; a block at 3200 sends them out with 448
        // of silence.
        if (auto open = flush()) frames.push_back(std::move(*open));
    }
    // An open frame keeps its own start; the block's position counts only when nothing waits.
    if (pending_.empty()) pendingPosition_ = position;

    const std::size_t frameSamples = frameSize_ * channels_;
    std::size_t offset = 0;
    while (offset < interleaved.size()) {
        const std::size_t take =
            std::min(frameSamples - pending_.size(), interleaved.size() - offset);
        pending_.insert(pending_.end(), interleaved.begin() + std::ptrdiff_t(offset),
                        interleaved.begin() + std::ptrdiff_t(offset + take));
        offset += take;
        if (pending_.size() == frameSamples) {
            frames.push_back({std::move(pending_), pendingPosition_});
            // A moved-from vector has no specified content, so it is reset before reuse.
            pending_ = {};
            pending_.reserve(frameSamples);
            pendingPosition_ += std::int64_t(frameSize_);
        }
    }
    end_ = position + std::int64_t(interleaved.size() / channels_);
    return frames;
}

std::optional<AudioFrame> AudioFrameFifo::flush() {
    if (pending_.empty()) return std::nullopt;
    pending_.resize(frameSize_ * channels_, 0.0f);
    AudioFrame frame{std::move(pending_), pendingPosition_};
    pending_ = {};
    pending_.reserve(frameSize_ * channels_);
    return frame;
}

}  // namespace quelvo
