/*
 * Builds the bodies of FLV video and audio tags from H.264 in Annex B form and from raw AAC
 * frames. annexBUnits() splits a stream at its start codes, and both the search for parameter sets
 * and avcFrame() work on the units it returns. The sequence headers carry the decoder setup and
 * the frame functions the media itself; the second byte of each body tells the two apart, 0 for
 * setup and 1 for data.
 */
#include "outputs/rtmp/FlvTags.hpp"

#include "base/ByteOrder.hpp"

namespace quelvo {
namespace {

enum NalType : std::uint8_t { sps = 7, pps = 8, accessUnitDelimiter = 9 };

constexpr std::uint8_t avcCodec = 7;
constexpr std::uint8_t keyFrameType = 1;
constexpr std::uint8_t interFrameType = 2;
// AAC, "44 kHz" (FLV's value for every AAC rate), 16-bit, stereo.
constexpr std::uint8_t aacAudioHeader = 0xAF;

// The type is in the low five bits: 0x67 gives 7, an SPS. The unit must not be empty, which
// annexBUnits() ensures by leaving out empty ones.
std::uint8_t nalType(std::span<const std::uint8_t> unit) {
    return unit[0] & 0x1F;
}

void putParameterSetSize(std::vector<std::uint8_t>& out, std::size_t value) {
    // The length field has two bytes, so a larger size would be cut off silently.
    if (value > 0xFFFF) throw FlvError("parameter set too long");
    appendBigEndian(out, value, 2);
}

// The offset of the next start code at or after `from`, and its length.
std::pair<std::size_t, std::size_t> nextStartCode(std::span<const std::uint8_t> stream,
                                                  std::size_t from) {
    for (std::size_t i = from; i + 2 < stream.size(); ++i) {
        if (stream[i] == 0 && stream[i + 1] == 0) {
            if (stream[i + 2] == 1) return {i, 3};
            if (i + 3 < stream.size() && stream[i + 2] == 0 && stream[i + 3] == 1) return {i, 4};
        }
    }
    // A length of zero tells the caller that no start code is left.
    return {stream.size(), 0};
}

}  // namespace

// The spans point into `stream` and are valid only as long as its bytes. For 00 00 00 01 67 AA 00
// 00 01 68 the units are 67 AA and 68; bytes before the first start code are ignored.
std::vector<std::span<const std::uint8_t>> annexBUnits(std::span<const std::uint8_t> stream) {
    std::vector<std::span<const std::uint8_t>> units;
    auto [start, length] = nextStartCode(stream, 0);
    while (length > 0) {
        const std::size_t begin = start + length;
        const auto [next, nextLength] = nextStartCode(stream, begin);
        std::size_t end = next;
        // A four-byte start code's leading zero is not part of the unit before it.
        while (end > begin && stream[end - 1] == 0 && nextLength > 0) --end;
        if (end > begin) units.push_back(stream.subspan(begin, end - begin));
        start = next;
        length = nextLength;
    }
    return units;
}

std::optional<AvcParameterSets> AvcParameterSets::find(std::span<const std::uint8_t> annexB) {
    AvcParameterSets sets;
    for (auto unit : annexBUnits(annexB)) {
        // The first set of each kind is taken and later ones are passed over.
        if (nalType(unit) == NalType::sps && sets.sps.empty())
            sets.sps.assign(unit.begin(), unit.end());
        if (nalType(unit) == NalType::pps && sets.pps.empty())
            sets.pps.assign(unit.begin(), unit.end());
    }
    // avcSequenceHeader() reads bytes 1 to 3 of the SPS, hence at least four.
    if (sets.sps.size() < 4 || sets.pps.empty()) return std::nullopt;
    return sets;
}

namespace FlvTags {

std::vector<std::uint8_t> avcSequenceHeader(std::span<const std::uint8_t> sps,
                                            std::span<const std::uint8_t> pps) {
    if (sps.size() < 4 || pps.empty()) throw FlvError("incomplete parameter sets");
    // 0x17 (key frame, AVC), packet type 0 for setup, then a composition offset of zero in three
    // bytes.
    std::vector<std::uint8_t> out{std::uint8_t(keyFrameType << 4 | avcCodec), 0, 0, 0, 0};
    out.push_back(1);       // configuration version
    out.push_back(sps[1]);  // profile
    out.push_back(sps[2]);  // constraint flags
    out.push_back(sps[3]);  // level
    // The low two bits hold the length size minus one, here 3. avcFrame() must write its unit
    // lengths in four bytes to match.
    out.push_back(0xFF);    // four-byte NAL lengths
    out.push_back(0xE1);    // one SPS
    putParameterSetSize(out, sps.size());
    out.insert(out.end(), sps.begin(), sps.end());
    out.push_back(1);  // one PPS
    putParameterSetSize(out, pps.size());
    out.insert(out.end(), pps.begin(), pps.end());
    return out;
}

std::vector<std::uint8_t> avcFrame(std::span<const std::uint8_t> annexB, bool keyFrame,
                                   std::int32_t compositionOffset) {
    // Starts with 0x17 for a key frame or 0x27 for another, then the offset in three bytes,
    // highest first: 33 becomes 00 00 21, and -1 becomes FF FF FF.
    std::vector<std::uint8_t> out{
        std::uint8_t((keyFrame ? keyFrameType : interFrameType) << 4 | avcCodec), 1,
        std::uint8_t(compositionOffset >> 16), std::uint8_t(compositionOffset >> 8),
        std::uint8_t(compositionOffset)};
    // Five header bytes, and one more for each three-byte start code that turns into a four-byte
    // length; the buffer still grows if 16 is too few.
    out.reserve(annexB.size() + 16);
    for (auto unit : annexBUnits(annexB)) {
        const std::uint8_t type = nalType(unit);
        // Parameter sets travel in the sequence header, and delimiters are not needed where each
        // unit has a length.
        if (type == NalType::sps || type == NalType::pps || type == NalType::accessUnitDelimiter) {
            continue;
        }
        const std::size_t size = unit.size();
        appendBigEndian(out, size, 4);
        out.insert(out.end(), unit.begin(), unit.end());
    }
    return out;
}

std::vector<std::uint8_t> aacSequenceHeader(std::span<const std::uint8_t> audioSpecificConfig) {
    // An AAC configuration takes at least two bytes for its object type, rate and channels.
    if (audioSpecificConfig.size() < 2) throw FlvError("incomplete audio specific config");
    std::vector<std::uint8_t> out{aacAudioHeader, 0};
    out.insert(out.end(), audioSpecificConfig.begin(), audioSpecificConfig.end());
    return out;
}

std::vector<std::uint8_t> aacFrame(std::span<const std::uint8_t> rawFrame) {
    std::vector<std::uint8_t> out{aacAudioHeader, 1};
    out.insert(out.end(), rawFrame.begin(), rawFrame.end());
    return out;
}

}  // namespace FlvTags
}  // namespace quelvo
