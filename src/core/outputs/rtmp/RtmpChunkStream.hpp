#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <stdexcept>
#include <vector>

namespace quelvo {

// RTMP message types the client writes or reads.
namespace RtmpMessageType {
inline constexpr std::uint8_t setChunkSize = 1;
inline constexpr std::uint8_t abort = 2;
inline constexpr std::uint8_t acknowledgement = 3;
inline constexpr std::uint8_t userControl = 4;
inline constexpr std::uint8_t windowAcknowledgementSize = 5;
inline constexpr std::uint8_t setPeerBandwidth = 6;
inline constexpr std::uint8_t audio = 8;
inline constexpr std::uint8_t video = 9;
inline constexpr std::uint8_t dataAmf0 = 18;
inline constexpr std::uint8_t commandAmf0 = 20;
}  // namespace RtmpMessageType

struct RtmpMessage {
    std::uint8_t type = 0;
    std::uint32_t streamId = 0;
    std::uint32_t timestamp = 0;  // milliseconds
    std::vector<std::uint8_t> payload;
};

class RtmpProtocolError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Cuts messages into chunks and puts received chunks back together. Outgoing messages start with
// a full header and go on in headerless chunks; incoming ones may use every header form. A "set
// chunk size" from the peer takes effect for the chunks after it.
class RtmpChunkStream {
  public:
    static constexpr std::uint32_t defaultChunkSize = 128;
    // Larger messages from the peer are refused, so a hostile length cannot exhaust memory.
    static constexpr std::uint32_t maximumIncomingMessage = 4 << 20;
    static constexpr std::uint32_t maximumChunkSize = 1 << 24;

    void setOutgoingChunkSize(std::uint32_t size);
    std::uint32_t outgoingChunkSize() const { return outgoingChunkSize_; }

    // The chunks of `message` on chunk stream `chunkStreamId` (2 to 65599).
    std::vector<std::uint8_t> encode(std::uint32_t chunkStreamId, const RtmpMessage& message) const;

    // Takes received bytes; returns the messages they complete.
    std::vector<RtmpMessage> decode(std::span<const std::uint8_t> bytes);

  private:
    struct Incoming {
        std::uint32_t timestamp = 0;
        std::uint32_t delta = 0;
        std::uint32_t length = 0;
        std::uint8_t type = 0;
        std::uint32_t streamId = 0;
        bool extended = false;
        std::vector<std::uint8_t> payload;
    };
    // One chunk from the front of `pending_`; false when it is not all there yet.
    bool decodeChunk(std::vector<RtmpMessage>& complete);

    std::uint32_t outgoingChunkSize_ = defaultChunkSize;
    std::uint32_t incomingChunkSize_ = defaultChunkSize;
    std::map<std::uint32_t, Incoming> incoming_;
    std::vector<std::uint8_t> pending_;
};

}  // namespace quelvo
