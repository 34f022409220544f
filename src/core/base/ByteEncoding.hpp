#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quelvo {

// Bytes as they travel inside text: digests and keys as hexadecimal, keys and signatures of the
// camera pairing and logos as Base64. The decoders are strict because a lenient decoder lets two
// different texts stand for the same bytes, and signed or compared texts must not.
using Bytes = std::vector<std::uint8_t>;
using ByteView = std::span<const std::uint8_t>;

inline ByteView asBytes(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

namespace hex {

enum class LetterCase { lower, upper };

// Two digits per byte, in byte order.
std::string encode(ByteView bytes, LetterCase letters = LetterCase::lower);

// An even number of digits 0-9, a-f, A-F and nothing else (no sign, "0x", or white space).
std::optional<Bytes> decode(std::string_view text);

// One byte from exactly two digits, without allocating (for checksums inside byte streams).
std::optional<std::uint8_t> decodeByte(std::string_view twoDigits);

}  // namespace hex

namespace base64 {

// The standard alphabet ("+" and "/") with "=" padding, no line breaks.
std::string encode(ByteView bytes);

// Only the canonical form that encode() writes: a multiple of four characters of the standard
// alphabet, "=" only as the one or two final characters, unused bits zero, no white space.
std::optional<Bytes> decode(std::string_view text);

}  // namespace base64

}  // namespace quelvo
