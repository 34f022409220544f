/*
 * Collects time-stamped stereo blocks and lays them onto a requested span of output frames,
 * leaving silence where no block falls. enqueue bounds what is kept by age and number; render
 * drops the blocks its span has used up.
 */
#include "media/AudioTimeline.hpp"

#include <algorithm>
#include <cmath>

#include "media/QuelvoFormat.hpp"

namespace quelvo {

namespace {
constexpr double rate = double(QuelvoFormat::sampleRate);
}

void AudioTimeline::enqueue(std::span<const float> samples, double time) {
    if (!std::isfinite(time) || samples.empty() || samples.size() % 2 != 0) return;
    blocks_.push_back(Block{time, std::vector<float>(samples.begin(), samples.end())});
    // Age is measured from the block just added, not from a clock.
    const double oldest = time - historySeconds;
    std::erase_if(blocks_, [oldest](const Block& block) { return block.time < oldest; });
    if (blocks_.size() > maximumBlocks) {
        blocks_.erase(blocks_.begin(), blocks_.end() - maximumBlocks);
    }
}

std::vector<float> AudioTimeline::render(double start, std::int64_t frames) {
    if (frames <= 0) return {};
    std::vector<float> output(static_cast<std::size_t>(frames) * 2, 0.0f);
    for (const Block& block : blocks_) {
        // std::round rounds halves away from zero.
        const double placed = std::round((block.time - start) * rate);
        // Checked while still a double, because converting a NaN or out-of-range value to an
        // integer is undefined.
        if (!std::isfinite(placed) || placed >= double(frames) ||
            placed + double(block.frames()) <= 0.0) {
            continue;
        }
        const auto offset = static_cast<std::int64_t>(placed);
        const std::int64_t first = std::max<std::int64_t>(offset, 0);
        const std::int64_t end = std::min(offset + block.frames(), frames);
        // Offset -100 with a 480-frame block and 400 wanted frames copies block frames 100 to 379
        // to output frames 0 to 379. Where blocks overlap, the one enqueued later overwrites.
        std::copy(block.samples.begin() + (first - offset) * 2,
                  block.samples.begin() + (end - offset) * 2, output.begin() + first * 2);
    }
    const double spanEnd = start + double(frames) / rate;
    // A block reaching past the span stays, so the next render can continue it.
    std::erase_if(blocks_, [spanEnd](const Block& block) {
        return block.time + double(block.frames()) / rate <= spanEnd;
    });
    return output;
}

}  // namespace quelvo
