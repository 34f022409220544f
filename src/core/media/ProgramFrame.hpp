#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace quelvo {

// A 32-bit BGRA picture whose rows start on 64-byte boundaries. Writable while its producer
// fills it; once handed out as FrameRef it is shared by reference count and never changed.
class ProgramFrame {
  public:
    static constexpr std::size_t rowAlignment = 64;
    static constexpr std::size_t bytesPerPixel = 4;

    ProgramFrame(std::int32_t width, std::int32_t height);

    std::int32_t width() const { return width_; }
    std::int32_t height() const { return height_; }
    std::size_t bytesPerRow() const { return bytesPerRow_; }

    std::span<std::byte> row(std::int32_t y);
    std::span<const std::byte> row(std::int32_t y) const;
    std::span<std::byte> bytes() { return {data_.get(), size()}; }
    std::span<const std::byte> bytes() const { return {data_.get(), size()}; }

  private:
    struct AlignedFree {
        void operator()(std::byte* memory) const;
    };
    std::size_t size() const { return bytesPerRow_ * std::size_t(height_); }

    std::int32_t width_;
    std::int32_t height_;
    std::size_t bytesPerRow_;
    std::unique_ptr<std::byte[], AlignedFree> data_;
};

using FrameRef = std::shared_ptr<const ProgramFrame>;

}  // namespace quelvo
