/*
 * Reads format, size, orientation and animation of a PNG or JPEG without decoding pixels. read
 * picks a parser by signature, and the parser steps through chunks or marker segments by their
 * declared lengths. Refusals go through fail, which throws; an EXIF block that cannot be
 * understood is no refusal and leaves the orientation at 1. A zero side is rejected in read, for
 * both formats alike.
 */
#include "media/PictureHeader.hpp"

#include <algorithm>
#include <array>

#include "base/ByteOrder.hpp"

namespace quelvo {

std::string_view describe(PictureHeaderError code) {
    switch (code) {
        case PictureHeaderError::notPngOrJpeg:
            return "picture is not a PNG or JPEG image";
        case PictureHeaderError::damaged:
            return "picture header is damaged";
    }
    return "picture header is damaged";
}

namespace {

[[noreturn]] void fail(PictureHeaderError code) {
    throw CodedError<PictureHeaderError>(code);
}

constexpr std::array<std::uint8_t, 8> pngSignature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
constexpr std::array<std::uint8_t, 3> jpegSignature{0xff, 0xd8, 0xff};

bool startsWith(ByteView bytes, ByteView prefix) {
    return bytes.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), bytes.begin());
}

// The signature, then the IHDR chunk, which must come first; an animation control chunk may
// come before the first picture data.
PictureHeader pngHeader(ByteView file) {
    // 8 signature bytes, then the chunk's length, type, width and height at 4 bytes each: 8 + 16 =
    // 24. The data of an IHDR chunk is always 13 bytes long.
    constexpr std::size_t ihdrEnd = 24;
    if (file.size() < ihdrEnd || readBigEndian(file, 8, 4) != 13 ||
        !startsWith(file.subspan(12), asBytes("IHDR"))) {
        fail(PictureHeaderError::damaged);
    }
    PictureHeader header{PictureHeader::Format::png, readBigEndian(file, 16, 4),
                         readBigEndian(file, 20, 4)};
    std::size_t at = 8;
    // A chunk is 4 bytes of length, 4 of type, the data and a 4-byte checksum, so 12 bytes plus
    // its data. IHDR at 8 puts the next chunk at 8 + 12 + 13 = 33. The 12 bytes required here also
    // cover the frame count read at offset 8.
    while (at + 12 <= file.size()) {
        const std::size_t length = readBigEndian(file, at, 4);
        const ByteView type = file.subspan(at + 4, 4);
        if (startsWith(type, asBytes("IDAT"))) break;
        if (startsWith(type, asBytes("acTL")) && length >= 8) {
            header.animated = readBigEndian(file, at + 8, 4) > 1;
        }
        at += 12 + length;
    }
    return header;
}

bool isStartOfFrame(std::uint8_t marker) {
    // SOF0 to SOF15 except DHT (C4), JPG (C8) and DAC (CC).
    return marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;
}

// These markers have no length field, so the walk must not take the two bytes after them for one.
bool standsAlone(std::uint8_t marker) {
    return marker == 0x01 || (marker >= 0xd0 && marker <= 0xd7);
}

// The orientation tag (0x0112) of the first image directory of an APP1 "Exif" segment.
int exifOrientation(ByteView segment) {
    // Offsets inside the TIFF block count from its byte order mark, which follows the six bytes of
    // "Exif" and two zeros.
    constexpr std::size_t tiff = 6;
    if (segment.size() < tiff + 8 ||
        !startsWith(segment, asBytes(std::string_view("Exif\0\0", 6)))) {
        return 1;
    }
    const bool little = segment[tiff] == 'I' && segment[tiff + 1] == 'I';
    if (!little && !(segment[tiff] == 'M' && segment[tiff + 1] == 'M')) return 1;
    const auto read = [&](std::size_t at, std::size_t count) -> std::uint32_t {
        std::uint32_t value = 0;
        for (std::size_t i = 0; i < count; ++i) {
            // Little-endian values are gathered from the last byte back: 06 00 reads 00 first,
            // then 06, giving 6.
            const std::size_t index = little ? at + count - 1 - i : at + i;
            value = (value << 8) | segment[index];
        }
        return value;
    };
    const std::size_t directory = tiff + read(tiff + 4, 4);
    if (directory + 2 > segment.size()) return 1;
    const std::size_t entries = read(directory, 2);
    for (std::size_t i = 0; i < entries; ++i) {
        // A directory is a 2-byte entry count followed by 12-byte entries: tag, type, count, and
        // the value at offset 8. The declared count may exceed what the segment holds, hence the
        // bound on each entry.
        const std::size_t entry = directory + 2 + i * 12;
        if (entry + 12 > segment.size()) break;
        if (read(entry, 2) != 0x0112) continue;
        const auto value = int(read(entry + 8, 2));
        return value >= 1 && value <= 8 ? value : 1;
    }
    return 1;
}

// Walks the marker segments up to the frame header, which must come before the first scan.
PictureHeader jpegHeader(ByteView file) {
    int orientation = 1;
    std::size_t at = 2;
    while (at < file.size()) {
        if (file[at] != 0xff) fail(PictureHeaderError::damaged);
        while (at < file.size() && file[at] == 0xff) ++at;
        if (at >= file.size()) break;
        const std::uint8_t marker = file[at++];
        if (standsAlone(marker)) continue;
        // A start or end of image, or a scan, before any frame header leaves the size unknown, so
        // the loop ends in the failure below.
        if (marker == 0xd8 || marker == 0xd9 || marker == 0xda) break;
        if (at + 2 > file.size()) break;
        const std::size_t length = readBigEndian(file, at, 2);
        // The length includes its own two bytes, so the smallest valid one is 2 and the payload is
        // length - 2.
        if (length < 2 || at + length > file.size()) break;
        if (marker == 0xe1) orientation = exifOrientation(file.subspan(at + 2, length - 2));
        if (isStartOfFrame(marker)) {
            // After the length come one byte of precision, then height before width, then the
            // component count: 2 + 1 + 2 + 2 + 1 = 8 bytes.
            if (length < 8) break;
            return {PictureHeader::Format::jpeg, readBigEndian(file, at + 5, 2),
                    readBigEndian(file, at + 3, 2), orientation};
        }
        at += length;
    }
    fail(PictureHeaderError::damaged);
}

}  // namespace

PictureHeader PictureHeader::read(ByteView file) {
    PictureHeader header;
    if (startsWith(file, pngSignature)) {
        header = pngHeader(file);
    } else if (startsWith(file, jpegSignature)) {
        header = jpegHeader(file);
    } else {
        fail(PictureHeaderError::notPngOrJpeg);
    }
    if (header.width == 0 || header.height == 0) fail(PictureHeaderError::damaged);
    return header;
}

}  // namespace quelvo
