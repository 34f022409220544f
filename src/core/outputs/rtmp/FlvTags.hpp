#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <vector>

namespace quelvo {

class FlvError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The NAL units of an Annex-B byte stream, start codes removed.
std::vector<std::span<const std::uint8_t>> annexBUnits(std::span<const std::uint8_t> stream);

// FLV tag bodies for H.264 (AVC) and AAC as RTMP carries them in video and audio messages.
namespace FlvTags {

// The AVC decoder configuration record from one SPS and one PPS.
std::vector<std::uint8_t> avcSequenceHeader(std::span<const std::uint8_t> sps,
                                            std::span<const std::uint8_t> pps);
// One access unit as length-prefixed NAL units; parameter sets and delimiters are left out
// (they travel in the sequence header). `compositionOffset` is presentation minus decode time in
// milliseconds.
std::vector<std::uint8_t> avcFrame(std::span<const std::uint8_t> annexB, bool keyFrame,
                                   std::int32_t compositionOffset);
std::vector<std::uint8_t> aacSequenceHeader(std::span<const std::uint8_t> audioSpecificConfig);
std::vector<std::uint8_t> aacFrame(std::span<const std::uint8_t> rawFrame);

}  // namespace FlvTags

// The SPS and PPS an access unit carries, if it carries both.
struct AvcParameterSets {
    std::vector<std::uint8_t> sps;
    std::vector<std::uint8_t> pps;
    friend bool operator==(const AvcParameterSets&, const AvcParameterSets&) = default;

    static std::optional<AvcParameterSets> find(std::span<const std::uint8_t> annexB);
};

}  // namespace quelvo
