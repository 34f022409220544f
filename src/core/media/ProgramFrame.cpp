/*
 * Holds a picture in one aligned block and hands out its rows as spans over that block, padding
 * included.
 */
#include "media/ProgramFrame.hpp"

#include <cstdlib>
#include <new>
#include <stdexcept>

namespace quelvo {

// Memory from std::aligned_alloc must go back through std::free, not delete[].
void ProgramFrame::AlignedFree::operator()(std::byte* memory) const {
    std::free(memory);
}

ProgramFrame::ProgramFrame(std::int32_t width, std::int32_t height)
    : width_(width), height_(height) {
    if (width <= 0 || height <= 0) throw std::invalid_argument("frame size must be positive");
    const std::size_t packed = std::size_t(width) * bytesPerPixel;
    // Rounds up to a multiple of 64: 1280 pixels stay at 5120 bytes, 1281 grow from 5124 to 5184.
    // The total is then also a multiple of the alignment, as std::aligned_alloc expects.
    bytesPerRow_ = (packed + rowAlignment - 1) / rowAlignment * rowAlignment;
    void* memory = std::aligned_alloc(rowAlignment, size());
    if (!memory) throw std::bad_alloc();
    data_.reset(static_cast<std::byte*>(memory));
}

std::span<std::byte> ProgramFrame::row(std::int32_t y) {
    return bytes().subspan(std::size_t(y) * bytesPerRow_, bytesPerRow_);
}

std::span<const std::byte> ProgramFrame::row(std::int32_t y) const {
    return bytes().subspan(std::size_t(y) * bytesPerRow_, bytesPerRow_);
}

}  // namespace quelvo
