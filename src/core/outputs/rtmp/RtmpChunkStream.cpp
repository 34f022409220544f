/*
 * Turns RTMP messages into chunk bytes and received bytes back into messages. encode changes no
 * state, whereas decode gathers bytes in `pending_` and calls decodeChunk until the front chunk is
 * incomplete, so input may be cut anywhere. What short chunk headers leave out comes from the
 * `Incoming` entry kept under the chunk stream's id. Each chunk is worked out on a copy of that
 * entry, and the buffer and the stored values change only once the whole chunk is there.
 */
#include "outputs/rtmp/RtmpChunkStream.hpp"

#include <algorithm>

#include "base/ByteOrder.hpp"

namespace quelvo {
namespace {

// Timestamps from 16777215 ms (about 4 hours 40 minutes) upwards put this marker in the three-byte
// field and their real value in four extra bytes.
constexpr std::uint32_t extendedMarker = 0xFFFFFF;

void putBasicHeader(std::vector<std::uint8_t>& out, std::uint8_t format, std::uint32_t id) {
    if (id < 64) {
        out.push_back(std::uint8_t(format << 6 | id));
    } else if (id < 320) {
        out.push_back(std::uint8_t(format << 6));
        out.push_back(std::uint8_t(id - 64));
    } else {
        // The three-byte form stores the id minus 64, low byte first: id 1000 gives 936, sent as
        // A8 03.
        out.push_back(std::uint8_t(format << 6 | 1));
        out.push_back(std::uint8_t((id - 64) & 0xFF));
        out.push_back(std::uint8_t((id - 64) >> 8));
    }
}

}  // namespace

void RtmpChunkStream::setOutgoingChunkSize(std::uint32_t size) {
    if (size < 1 || size > maximumChunkSize) throw RtmpProtocolError("chunk size out of range");
    outgoingChunkSize_ = size;
}

std::vector<std::uint8_t> RtmpChunkStream::encode(std::uint32_t chunkStreamId,
                                                  const RtmpMessage& message) const {
    if (chunkStreamId < 2 || chunkStreamId > 65599) {
        throw RtmpProtocolError("chunk stream id out of range");
    }
    if (message.payload.size() > 0xFFFFFF) throw RtmpProtocolError("message too long");
    const bool extended = message.timestamp >= extendedMarker;
    std::vector<std::uint8_t> out;
    out.reserve(message.payload.size() + 16 + message.payload.size() / outgoingChunkSize_ * 8);
    putBasicHeader(out, 0, chunkStreamId);
    appendBigEndian(out, extended ? extendedMarker : message.timestamp, 3);
    appendBigEndian(out, std::uint32_t(message.payload.size()), 3);
    out.push_back(message.type);
    // The message stream id alone is little-endian.
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(std::uint8_t(message.streamId >> shift));
    if (extended) appendBigEndian(out, message.timestamp, 4);

    std::size_t offset = 0;
    do {
        // With a chunk size of 128, a payload of 300 bytes goes out as 128, 128 and 44; the last
        // two follow a format 3 header that repeats an extended timestamp.
        if (offset > 0) {
            putBasicHeader(out, 3, chunkStreamId);
            if (extended) appendBigEndian(out, message.timestamp, 4);
        }
        const std::size_t count =
            std::min<std::size_t>(outgoingChunkSize_, message.payload.size() - offset);
        out.insert(out.end(), message.payload.begin() + std::ptrdiff_t(offset),
                   message.payload.begin() + std::ptrdiff_t(offset + count));
        offset += count;
    } while (offset < message.payload.size());
    return out;
}

std::vector<RtmpMessage> RtmpChunkStream::decode(std::span<const std::uint8_t> bytes) {
    pending_.insert(pending_.end(), bytes.begin(), bytes.end());
    std::vector<RtmpMessage> complete;
    while (decodeChunk(complete)) {
    }
    return complete;
}

bool RtmpChunkStream::decodeChunk(std::vector<RtmpMessage>& complete) {
    const std::span<const std::uint8_t> bytes(pending_);
    if (bytes.empty()) return false;
    const std::uint8_t format = bytes[0] >> 6;
    std::uint32_t id = bytes[0] & 0x3F;
    std::size_t at = 1;
    if (id < 2) {
        const std::size_t extra = id == 0 ? 1 : 2;
        if (bytes.size() < 1 + extra) return false;
        id = 64 + bytes[1] + (id == 1 ? std::uint32_t(bytes[2]) << 8 : 0);
        at += extra;
    }
    static constexpr std::size_t headerSizes[] = {11, 7, 3, 0};
    if (bytes.size() < at + headerSizes[format]) return false;

    const bool known = incoming_.contains(id);
    if (!known && format != 0) throw RtmpProtocolError("chunk continues an unknown chunk stream");
    // A copy, so the early returns below leave the stored state as it was and the same chunk can
    // be parsed again when more bytes arrive.
    Incoming state = incoming_[id];
    std::uint32_t timeField = 0;
    if (format <= 2) timeField = readBigEndian(bytes, at, 3);
    if (format <= 1) {
        state.length = readBigEndian(bytes, at + 3, 3);
        state.type = bytes[at + 6];
        if (state.length > maximumIncomingMessage) throw RtmpProtocolError("message too long");
    }
    if (format == 0) {
        state.streamId = std::uint32_t(bytes[at + 7]) | std::uint32_t(bytes[at + 8]) << 8 |
                         std::uint32_t(bytes[at + 9]) << 16 | std::uint32_t(bytes[at + 10]) << 24;
    }
    at += headerSizes[format];
    // Format 3 keeps the flag of the last full or partial header. Its four extra bytes must be
    // taken off here, or they would be read as payload.
    if (format <= 2) state.extended = timeField == extendedMarker;
    if (state.extended) {
        if (bytes.size() < at + 4) return false;
        timeField = readBigEndian(bytes, at, 4);
        at += 4;
    }
    const bool starts = state.payload.empty();
    if (starts || format <= 2) {
        if (format == 0) {
            state.timestamp = timeField;
            state.delta = 0;
        } else if (format <= 2) {
            state.delta = timeField;
            // Deltas add up: 1000 with a delta of 40 gives 1040, and a format 3 chunk that opens
            // another message gives 1080. Within a message, format 3 leaves the time alone.
            state.timestamp += state.delta;
        } else if (starts) {
            state.timestamp += state.delta;
        }
    }
    const std::size_t wanted =
        std::min<std::size_t>(incomingChunkSize_, state.length - state.payload.size());
    if (bytes.size() < at + wanted) return false;
    state.payload.insert(state.payload.end(), bytes.begin() + std::ptrdiff_t(at),
                         bytes.begin() + std::ptrdiff_t(at + wanted));
    pending_.erase(pending_.begin(), pending_.begin() + std::ptrdiff_t(at + wanted));

    if (state.payload.size() == state.length) {
        RtmpMessage message{state.type, state.streamId, state.timestamp, std::move(state.payload)};
        // An empty payload is how the next chunk is recognised as the start of a message, so the
        // moved-from vector is cleared explicitly.
        state.payload.clear();
        if (message.type == RtmpMessageType::setChunkSize && message.payload.size() >= 4) {
            const std::uint32_t size = readBigEndian(message.payload, 0, 4) & 0x7FFFFFFF;
            if (size < 1 || size > maximumChunkSize)
                throw RtmpProtocolError("chunk size out of range");
            // Set before the next decodeChunk call, so it already applies to later chunks in the
            // same buffer.
            incomingChunkSize_ = size;
        }
        complete.push_back(std::move(message));
    }
    incoming_[id] = std::move(state);
    return true;
}

}  // namespace quelvo
