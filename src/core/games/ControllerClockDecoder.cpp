/*
 * Collects serial bytes into frames and keeps the last clock they carried. receive() stores what
 * lies between SYN and ETB, and a partial frame survives from one call to the next. decode() then
 * checks the checksum, the layout, the item and the text in that order, and counts the frame as
 * valid or rejected unless it carries no text. displayedClock() applies the age limit only when
 * asked, so a stale clock stays stored.
 */
#include "games/ControllerClockDecoder.hpp"

#include <algorithm>
#include <numeric>

namespace quelvo {

namespace {

// Positions inside a frame, counted from the byte after SYN.
constexpr std::size_t headerLength = 8;
constexpr std::size_t sohAt = 8;
constexpr std::size_t itemAt = 9;
constexpr std::size_t offsetAt = 15;
constexpr std::size_t offsetLength = 4;
constexpr std::size_t stxAt = 19;
constexpr std::size_t textAt = 20;
// Header, SOH, item, offset, STX, EOT and the two checksum digits.
constexpr std::size_t smallestClockFrame = 23;
constexpr std::size_t maxItemCharacters = 4096;
constexpr std::size_t clockCharacters = 5;

bool isAsciiDigit(std::uint8_t c) {
    return c >= '0' && c <= '9';
}

bool isPrintableAscii(std::uint8_t c) {
    return c >= 0x20 && c <= 0x7e;
}

std::string_view asText(const std::uint8_t* bytes, std::size_t length) {
    return {reinterpret_cast<const char*>(bytes), length};
}

// Text of blanks alone gives an empty view, which isClock() refuses, so a blank field clears the
// clock.
std::string_view trimmedSpaces(std::string_view text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace

void ControllerClockDecoder::receive(ByteView data, double now) {
    for (std::uint8_t byte : data) {
        if (byte == syn) {
            // A SYN inside a frame starts over; the partial frame is not counted.
            frameLength_ = 0;
            collecting_ = true;
        } else if (!collecting_) {
            continue;
        } else if (byte == etb) {
            // decode() reads frameLength_, so the reset has to follow it.
            decode(now);
            frameLength_ = 0;
            // Tested before the write, which keeps the index inside frame_. A frame of exactly
            // 4200 bytes still decodes, because its ETB is handled by the branch above.
            collecting_ = false;
        } else if (frameLength_ == maxFrameBytes) {
            // Overlong: everything up to the next SYN is ignored.
            frameLength_ = 0;
            collecting_ = false;
            refuse();
        } else {
            frame_[frameLength_++] = byte;
        }
    }
}

void ControllerClockDecoder::decode(double now) {
    const std::size_t n = frameLength_;
    const std::uint8_t* bytes = frame_.data();
    // A frame ends in EOT and two checksum digits. The length test comes first so that n - 3
    // cannot wrap around.
    if (n < 3 || bytes[n - 3] != eot) return refuse();

    // Exactly two hexadecimal digits: a radix parse would also take "+F".
    const auto checksum = hex::decodeByte(asText(bytes + n - 2, 2));
    // Sums everything up to and including EOT, without the two digits: a total of 0x1A5 must be
    // sent as "A5".
    const auto sum = std::accumulate(bytes, bytes + n - 2, 0u) % 256u;
    if (!checksum || *checksum != sum) return refuse();

    const std::uint8_t* end = bytes + n;
    // Not a text frame: nothing to count either way.
    if (std::find(bytes, end, stx) == end) return;

    if (n < smallestClockFrame) return refuse();
    const bool headerAllZero =
        std::all_of(bytes, bytes + headerLength, [](std::uint8_t c) { return c == '0'; });
    // Looks for the first SOH and STX, so an extra one earlier in the frame is refused as well.
    if (std::find(bytes, end, soh) != bytes + sohAt || !headerAllZero ||
        std::find(bytes, end, stx) != bytes + stxAt) {
        return refuse();
    }
    if (asText(bytes + itemAt, clockItem.size()) != clockItem) return refuse();

    const std::uint8_t* offsetDigits = bytes + offsetAt;
    if (!std::all_of(offsetDigits, offsetDigits + offsetLength, isAsciiDigit)) return refuse();
    // "0042" becomes 42; four digits cannot exceed 9999.
    const std::size_t offset =
        std::accumulate(offsetDigits, offsetDigits + offsetLength, std::size_t{0},
                        [](std::size_t value, std::uint8_t c) { return value * 10 + (c - '0'); });

    // Cannot wrap, since shorter frames were refused above. A five-character clock gives n = 28
    // and a length of 5.
    const std::size_t textLength = n - smallestClockFrame;
    const std::uint8_t* text = bytes + textAt;
    if (offset + textLength > maxItemCharacters ||
        !std::all_of(text, text + textLength, isPrintableAscii)) {
        return refuse();
    }

    ++validPackets_;
    // Such a frame counts as valid but does not carry the whole clock field, so the previous clock
    // and its time stay and go on ageing.
    if (offset != 0 || textLength < clockCharacters) return;

    const std::string_view shown = trimmedSpaces(asText(text, clockCharacters));
    if (isClock(shown)) {
        clock_ = std::string(shown);
        clockReceivedAt_ = now;
    } else {
        // A blank clock field, or tenths of a second, hide the clock.
        clock_.reset();
        clockReceivedAt_.reset();
    }
}

std::optional<std::string> ControllerClockDecoder::displayedClock(double now) const {
    if (!clockReceivedAt_) return std::nullopt;
    const double age = now - *clockReceivedAt_;
    if (age < 0 || age > freshSeconds) return std::nullopt;
    return clock_;
}

bool ControllerClockDecoder::isClock(std::string_view text) {
    const auto colon = text.find(':');
    if (colon == std::string_view::npos) return false;
    const std::string_view minutes = text.substr(0, colon);
    const std::string_view seconds = text.substr(colon + 1);
    // Refuses a second colon, as in "1:2:3".
    if (seconds.find(':') != std::string_view::npos) return false;
    if (minutes.empty() || minutes.size() > 2 || seconds.size() != 2) return false;
    const auto digits = [](std::string_view piece) {
        return std::all_of(piece.begin(), piece.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    if (!digits(minutes) || !digits(seconds)) return false;
    // "8:59" passes and "8:60" does not.
    return (seconds[0] - '0') * 10 + (seconds[1] - '0') < 60;
}

}  // namespace quelvo
