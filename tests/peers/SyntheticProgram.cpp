/*
 * Produces picture and sound purely from the tick number, so the same tick gives the same content
 * again.
 */
#include "peers/SyntheticProgram.hpp"

#include <cmath>
#include <numbers>

#include "media/QuelvoFormat.hpp"

namespace quelvo::peers {

FrameRef SyntheticProgram::frame(std::int64_t tick) {
    auto frame = pool_.make();
    const auto shift = std::uint32_t(tick * 4);
    for (std::int32_t y = 0; y < frame->height(); ++y) {
        auto row = frame->row(y);
        for (std::int32_t x = 0; x < frame->width(); ++x) {
            // A scrolling pattern with a cheap hash for texture.
            const std::uint32_t h = (std::uint32_t(x) * 2654435761u) ^ (std::uint32_t(y) * 40503u);
            // The grain is 0 to 15 and depends on position alone, so it stays put while the
            // gradients scroll. For x=1, y=0 it is 3; at tick 10 the shift is 40 and the first
            // three bytes become 44, 23 and 41.
            const std::uint32_t grain = (h >> 27) & 0x0f;
            auto* pixel = row.data() + std::size_t(x) * 4;
            pixel[0] = std::byte((std::uint32_t(x) + shift + grain) & 0xff);
            pixel[1] = std::byte((std::uint32_t(y) * 2 + shift / 2 + grain) & 0xff);
            pixel[2] = std::byte(((std::uint32_t(x) ^ std::uint32_t(y)) + shift) & 0xff);
            pixel[3] = std::byte(0xff);
        }
    }
    return frame;
}

std::vector<float> SyntheticProgram::audio(std::int64_t tick) {
    std::vector<float> samples(std::size_t(QuelvoFormat::samplesPerTick));
    for (std::int64_t k = 0; k < QuelvoFormat::audioFramesPerTick; ++k) {
        // Counting from tick 0 keeps the 440 Hz phase continuous across tick borders, which would
        // click otherwise.
        const double n = double(tick * QuelvoFormat::audioFramesPerTick + k);
        const auto value = float(0.2 * std::sin(2.0 * std::numbers::pi * 440.0 * n / 48000.0));
        samples[std::size_t(k * 2)] = value;
        samples[std::size_t(k * 2 + 1)] = value;
    }
    return samples;
}

}  // namespace quelvo::peers
