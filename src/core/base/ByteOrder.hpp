#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace quelvo {

// Network byte order, as the wire formats and picture headers write their numbers.

// Appends the low `count` bytes of `value`, most significant first.
inline void appendBigEndian(std::vector<std::uint8_t>& out, std::uint64_t value,
                            std::size_t count) {
    for (std::size_t i = count; i-- > 0;) out.push_back(std::uint8_t(value >> (8 * i)));
}

// The `count` bytes from `at`, most significant first; the caller has checked they are there.
template <std::unsigned_integral T = std::uint32_t>
T readBigEndian(std::span<const std::uint8_t> bytes, std::size_t at, std::size_t count) {
    T value = 0;
    for (std::size_t i = 0; i < count; ++i) value = T(value << 8) | bytes[at + i];
    return value;
}

}  // namespace quelvo
