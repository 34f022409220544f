// The RTMP chunk reader over a server's bytes as the socket delivers them, in pieces: messages
// or an RtmpProtocolError, within the incoming message limit, and the commands among them read
// as AMF0 or refused.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "fuzz/FuzzSupport.hpp"
#include "outputs/rtmp/Amf0.hpp"
#include "outputs/rtmp/RtmpChunkStream.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace quelvo;
    if (size == 0) return 0;
    // The first byte sets the size of the pieces the bytes arrive in (the client reads up to
    // 16 KiB at a time).
    const std::size_t piece = 1 + data[0] * 67;
    std::span<const std::uint8_t> bytes(data + 1, size - 1);
    RtmpChunkStream stream;
    while (!bytes.empty()) {
        const std::span<const std::uint8_t> arrived = bytes.first(std::min(piece, bytes.size()));
        bytes = bytes.subspan(arrived.size());
        std::vector<RtmpMessage> messages;
        if (!fuzz::readsOrRefuses([&] { messages = stream.decode(arrived); })) return 0;
        for (const RtmpMessage& message : messages) {
            QUELVO_FUZZ_HOLDS(message.payload.size() <= RtmpChunkStream::maximumIncomingMessage);
            if (message.type == RtmpMessageType::commandAmf0 ||
                message.type == RtmpMessageType::dataAmf0) {
                fuzz::readsOrRefuses([&] { decodeAmf0(message.payload); });
            }
        }
    }
    // What it writes, it reads back whole.
    RtmpChunkStream writer;
    RtmpChunkStream reader;
    const RtmpMessage sent{
        RtmpMessageType::commandAmf0, 1, 7,
        std::vector<std::uint8_t>(data, data + std::min<std::size_t>(size, 4096))};
    const std::vector<RtmpMessage> received = reader.decode(writer.encode(3, sent));
    QUELVO_FUZZ_HOLDS(received.size() == 1 && received[0].payload == sent.payload &&
                      received[0].type == sent.type && received[0].streamId == sent.streamId);
    return 0;
}
