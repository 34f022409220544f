/*
 * Converts bytes to and from hexadecimal and Base64 text, keeping no mutable state between calls.
 * Both decoders check as they go and return nothing at the first bad character, dropping what they
 * had collected. Hex decoding goes pair by pair through the single-byte decoder; Base64 decoding
 * looks characters up in a reverse table built at compile time from the alphabet the encoder
 * writes, so the two directions cannot drift apart.
 */
#include "base/ByteEncoding.hpp"

#include <array>

namespace quelvo {

namespace hex {

namespace {

int digitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::string encode(ByteView bytes, LetterCase letters) {
    const char* digits = letters == LetterCase::lower ? "0123456789abcdef" : "0123456789ABCDEF";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (std::uint8_t byte : bytes) {
        text.push_back(digits[byte >> 4]);
        text.push_back(digits[byte & 0x0f]);
    }
    return text;
}

std::optional<std::uint8_t> decodeByte(std::string_view twoDigits) {
    if (twoDigits.size() != 2) return std::nullopt;
    const int high = digitValue(twoDigits[0]);
    const int low = digitValue(twoDigits[1]);
    if (high < 0 || low < 0) return std::nullopt;
    return static_cast<std::uint8_t>(high << 4 | low);
}

std::optional<Bytes> decode(std::string_view text) {
    if (text.size() % 2 != 0) return std::nullopt;
    Bytes bytes;
    bytes.reserve(text.size() / 2);
    for (std::size_t i = 0; i < text.size(); i += 2) {
        const auto byte = decodeByte(text.substr(i, 2));
        if (!byte) return std::nullopt;
        bytes.push_back(*byte);
    }
    return bytes;
}

}  // namespace hex

namespace base64 {

namespace {

constexpr std::string_view alphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<int, 256> makeValues() {
    std::array<int, 256> values{};
    // -1 marks characters outside the alphabet, "=" among them, which is how decode() refuses
    // padding that stands too early.
    for (int& value : values) value = -1;
    for (std::size_t i = 0; i < alphabet.size(); ++i) {
        values[static_cast<unsigned char>(alphabet[i])] = static_cast<int>(i);
    }
    return values;
}

constexpr std::array<int, 256> values = makeValues();

}  // namespace

std::string encode(ByteView bytes) {
    std::string text;
    // Rounds up to whole groups: 4 bytes reserve (4 + 2) / 3 * 4 = 8 characters.
    text.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t count = std::min<std::size_t>(3, bytes.size() - i);
        std::uint32_t group = static_cast<std::uint32_t>(bytes[i]) << 16;
        if (count > 1) group |= static_cast<std::uint32_t>(bytes[i + 1]) << 8;
        if (count > 2) group |= bytes[i + 2];
        for (std::size_t k = 0; k < 4; ++k) {
            // A group of `count` bytes fills count + 1 characters: the single byte 0x4D becomes
            // "TQ" and two "=".
            text.push_back(k <= count ? alphabet[(group >> (18 - 6 * k)) & 0x3f] : '=');
        }
    }
    return text;
}

std::optional<Bytes> decode(std::string_view text) {
    if (text.size() % 4 != 0) return std::nullopt;
    std::size_t padding = 0;
    // The size is a multiple of four by now, so a text that is not empty has a character at size()
    // - 2.
    if (!text.empty() && text.back() == '=') padding = text[text.size() - 2] == '=' ? 2 : 1;
    Bytes bytes;
    bytes.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        const std::size_t dataCharacters = last ? 4 - padding : 4;
        std::uint32_t group = 0;
        for (std::size_t k = 0; k < 4; ++k) {
            int value = 0;
            if (k < dataCharacters) {
                value = values[static_cast<unsigned char>(text[i + k])];
                if (value < 0) return std::nullopt;
            }
            group = group << 6 | static_cast<std::uint32_t>(value);
        }
        const std::size_t byteCount = dataCharacters - 1;
        // Bits below the last whole byte must be zero, or two texts would decode alike.
        if (byteCount < 3 && (group & ((1u << (8 * (3 - byteCount))) - 1)) != 0) {
            return std::nullopt;
        }
        for (std::size_t k = 0; k < byteCount; ++k) {
            bytes.push_back(static_cast<std::uint8_t>(group >> (16 - 8 * k)));
        }
    }
    return bytes;
}

}  // namespace base64

}  // namespace quelvo
