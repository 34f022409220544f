/*
 * Checks the RTMP building blocks without a network: AMF0 values, the chunk stream, FLV tags, the
 * bandwidth monitor and address parsing. Expected bytes are mostly written out by hand, so that an
 * encoder and a decoder sharing the same mistake would still be caught. Malformed input has to end
 * in the exception type of its layer. The monitor is handed its times as arguments, which makes
 * its rates exact and the tests free of waiting.
 */
#include "outputs/rtmp/Amf0.hpp"
#include "outputs/rtmp/FlvTags.hpp"
#include "outputs/rtmp/NetworkMonitor.hpp"
#include "outputs/rtmp/RtmpChunkStream.hpp"
#include "outputs/rtmp/RtmpClient.hpp"

#include <gtest/gtest.h>

#include <numeric>

namespace quelvo {
namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;

TEST(Amf0, ConnectCommandRoundTripsAndMatchesTheWireForm) {
    const std::vector<Amf0Value> values{"connect", 1.0, Amf0Object{{"app", "live"}, {"flag", true}},
                                        Amf0Value()};
    const Bytes bytes = encodeAmf0(values);
    // 0x02 marks a string with a two-byte length (7), and 0x00 a number, stored as a big-endian
    // double: 1.0 is 3F F0 followed by six zero bytes.
    const Bytes expectedStart{0x02, 0x00, 0x07, 'c', 'o', 'n', 'n', 'e', 'c', 't',
                              0x00, 0x3F, 0xF0, 0,   0,   0,   0,   0,   0};
    // std::equal reads as many bytes as expectedStart has, so a shorter result must stop the test
    // here.
    ASSERT_GE(bytes.size(), expectedStart.size());
    EXPECT_TRUE(std::equal(expectedStart.begin(), expectedStart.end(), bytes.begin()));
    // A default Amf0Value is null, which is a lone marker byte with nothing after it.
    EXPECT_EQ(bytes.back(), 0x05);
    EXPECT_EQ(decodeAmf0(bytes), values);
}

TEST(Amf0, EcmaArrayReadsBackAsObjectAndLongStringsSurvive) {
    // Longer than the 65,535 bytes a two-byte length can express, so the encoder has to switch to
    // the long string form with its four-byte length.
    const std::string longText(70'000, 'x');
    const Bytes bytes = encodeAmf0({Amf0EcmaArray{{{"width", 1280.0}}}, longText, Amf0Undefined{}});
    const std::vector<Amf0Value> decoded = decodeAmf0(bytes);
    ASSERT_EQ(decoded.size(), 3u);
    ASSERT_NE(decoded[0].property("width"), nullptr);
    EXPECT_EQ(*decoded[0].property("width")->number(), 1280.0);
    EXPECT_EQ(*decoded[1].string(), longText);
    EXPECT_EQ(decoded[2], Amf0Value(Amf0Undefined{}));
}

TEST(Amf0, MalformedBytesAreRefused) {
    Bytes deep;
    // Each round opens an object whose property "a" holds the next object, giving 40 levels with
    // none of them closed.
    for (int i = 0; i < 40; ++i) deep.insert(deep.end(), {0x03, 0x00, 0x01, 'a'});
    const Bytes cases[] = {
        {0x02, 0x00, 0x05, 'a'},  // string cut short
        {0x00, 0x3F},             // number cut short
        {0x11},                   // unknown type
        {0x03, 0x00, 0x01, 'a'},  // object without end
        deep,
    };
    for (const Bytes& bytes : cases) EXPECT_THROW(decodeAmf0(bytes), Amf0Error);
}

TEST(RtmpChunkStream, MessagesSplitIntoChunksAndComeBackWhole) {
    RtmpChunkStream sender;
    // The receiver below is never told a chunk size and so reads with the protocol's initial 128;
    // the sender has to use the same or the stream falls out of step.
    sender.setOutgoingChunkSize(128);
    Bytes payload(1000);
    std::iota(payload.begin(), payload.end(), 0);
    const RtmpMessage message{RtmpMessageType::video, 1, 1033, payload};
    const Bytes wire = sender.encode(6, message);
    // 12 header bytes, then seven one-byte continuation headers between 128-byte chunks.
    EXPECT_EQ(wire.size(), 12u + 1000u + 7u);
    // The top two bits give the header type and the low six the chunk stream id: 0x06 is a full
    // header on stream 6, and 0xC6 a type-3 continuation of it. The first continuation stands at
    // byte 140, after 12 header and 128 payload bytes.
    EXPECT_EQ(wire[0], 0x06);
    EXPECT_EQ(wire[12 + 128], 0xC6);

    RtmpChunkStream receiver;
    // Fed a byte at a time, the message still arrives exactly once and whole.
    std::vector<RtmpMessage> received;
    // The receiver must keep partial headers and payloads between calls, as TCP may split the
    // stream anywhere.
    for (std::uint8_t byte : wire) {
        for (RtmpMessage& m : receiver.decode(std::span(&byte, 1))) received.push_back(m);
    }
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].type, RtmpMessageType::video);
    EXPECT_EQ(received[0].streamId, 1u);
    EXPECT_EQ(received[0].timestamp, 1033u);
    EXPECT_EQ(received[0].payload, payload);
}

TEST(RtmpChunkStream, ExtendedTimestampsAndLargeChunkStreamIds) {
    RtmpChunkStream sender;
    // 0x01000000 is one more than the three-byte timestamp field can hold, so the time moves to
    // the extended four-byte field.
    const RtmpMessage message{RtmpMessageType::audio, 1, 0x01000000, Bytes(300, 7)};
    RtmpChunkStream receiver;
    // One id for each length of basic header: one byte up to 63, two bytes up to 319, three bytes
    // beyond. All three go through the same receiver, whose state for one id must not disturb
    // another.
    for (std::uint32_t id : {3u, 100u, 400u}) {
        const std::vector<RtmpMessage> received = receiver.decode(sender.encode(id, message));
        ASSERT_EQ(received.size(), 1u) << id;
        EXPECT_EQ(received[0].timestamp, 0x01000000u);
        EXPECT_EQ(received[0].payload.size(), 300u);
    }
}

TEST(RtmpChunkStream, PeerChunkSizeAndRelativeHeaders) {
    // Set chunk size 4096, then a type-0 message and one with a type-2 (delta only) header.
    Bytes wire{0x02, 0, 0, 0, 0, 0, 4, 1, 0, 0, 0, 0, 0, 0, 0x10, 0x00};
    const Bytes big(200, 9);
    // Timestamp 10, length 200, type 8 (audio) and message stream 1, whose id is the one
    // little-endian field.
    const Bytes first{0x04, 0, 0, 10, 0, 0, 200, 8, 1, 0, 0, 0};
    wire.insert(wire.end(), first.begin(), first.end());
    wire.insert(wire.end(), big.begin(), big.end());
    // 0x84 is a type-2 header on chunk stream 4. It carries just the delta, so length, type and
    // stream id come from the message before, and the time becomes 10 + 23 = 33.
    const Bytes second{0x84, 0, 0, 23};
    wire.insert(wire.end(), second.begin(), second.end());
    wire.insert(wire.end(), big.begin(), big.end());

    RtmpChunkStream receiver;
    const std::vector<RtmpMessage> received = receiver.decode(wire);
    // The chunk size message is handed out as well as obeyed, and takes index 0. Had it not been
    // obeyed, the receiver would look for a header after 128 of the 200 bytes.
    ASSERT_EQ(received.size(), 3u);
    EXPECT_EQ(received[1].payload.size(), 200u) << "200 bytes in one chunk of 4096";
    EXPECT_EQ(received[2].timestamp, 33u);
    EXPECT_EQ(received[2].type, RtmpMessageType::audio);
}

TEST(RtmpChunkStream, HostileInputIsRefused) {
    RtmpChunkStream unknown;
    // A type-3 header on chunk stream 5, which has had no message whose fields it could repeat.
    EXPECT_THROW(unknown.decode(Bytes{0xC5, 1, 2}), RtmpProtocolError);
    RtmpChunkStream huge;
    // The header announces 16,777,215 bytes, and is refused before any of them arrive.
    EXPECT_THROW(huge.decode(Bytes{0x03, 0, 0, 0, 0xFF, 0xFF, 0xFF, 20, 0, 0, 0, 0}),
                 RtmpProtocolError);
    RtmpChunkStream zeroChunks;
    // A chunk size of 0 would let no payload byte through, so no message could ever end.
    EXPECT_THROW(zeroChunks.decode(Bytes{0x02, 0, 0, 0, 0, 0, 4, 1, 0, 0, 0, 0, 0, 0, 0, 0}),
                 RtmpProtocolError);
}

TEST(FlvTags, AnnexBUnitsSplitOnBothStartCodes) {
    // The zero ahead of a three-byte start code belongs to the four-byte form, so the second unit
    // ends at 4 and does not gain a trailing zero.
    const Bytes stream{0, 0, 0, 1, 0x67, 1, 2, 3, 0, 0, 1, 0x68, 4, 0, 0, 0, 1, 0x65, 5, 6};
    const auto units = annexBUnits(stream);
    ASSERT_EQ(units.size(), 3u);
    EXPECT_EQ(Bytes(units[0].begin(), units[0].end()), (Bytes{0x67, 1, 2, 3}));
    EXPECT_EQ(Bytes(units[1].begin(), units[1].end()), (Bytes{0x68, 4}));
    EXPECT_EQ(Bytes(units[2].begin(), units[2].end()), (Bytes{0x65, 5, 6}));
}

TEST(FlvTags, AvcTagsCarryParameterSetsOnceAndLengthPrefixedUnits) {
    const Bytes accessUnit{0, 0, 0, 1, 0x09, 0xF0,              // delimiter
                           0, 0, 0, 1, 0x67, 0x42, 0xC0, 0x1F,  // SPS, Baseline 3.1
                           0, 0, 0, 1, 0x68, 0xCE,              // PPS
                           0, 0, 0, 1, 0x65, 0x88, 0x84};       // IDR slice
    const auto sets = AvcParameterSets::find(accessUnit);
    ASSERT_TRUE(sets);
    // 0x17 is a key frame in AVC, and the 0 after it marks a sequence header. After three bytes of
    // time offset comes the decoder configuration: version 1, the profile bytes copied from the
    // SPS, 0xFF for four-byte unit lengths, 0xE1 for one SPS, then each set behind its two-byte
    // length.
    EXPECT_EQ(FlvTags::avcSequenceHeader(sets->sps, sets->pps),
              (Bytes{0x17, 0, 0,    0,    0,    1,    0x42, 0xC0, 0x1F, 0xFF, 0xE1,
                     0,    4, 0x67, 0x42, 0xC0, 0x1F, 1,    0,    2,    0x68, 0xCE}));
    // Delimiter, SPS and PPS are dropped; the slice remains, its start code replaced by the length
    // 0, 0, 0, 3.
    EXPECT_EQ(FlvTags::avcFrame(accessUnit, true, 0),
              (Bytes{0x17, 1, 0, 0, 0, 0, 0, 0, 3, 0x65, 0x88, 0x84}));
    // 0x27 is an inter frame. The offset 66 fits in the last of the three big-endian bytes at
    // positions 2 to 4.
    EXPECT_EQ(FlvTags::avcFrame(Bytes{0, 0, 1, 0x41, 7}, false, 66)[0], 0x27);
    EXPECT_EQ(FlvTags::avcFrame(Bytes{0, 0, 1, 0x41, 7}, false, 66)[4], 66);
    EXPECT_FALSE(AvcParameterSets::find(Bytes{0, 0, 1, 0x41, 7}));
}

TEST(FlvTags, AacTags) {
    // The second byte tells configuration (0) from audio data (1). A configuration of a single
    // byte is too short and is refused.
    EXPECT_EQ(FlvTags::aacSequenceHeader(Bytes{0x11, 0x90}), (Bytes{0xAF, 0, 0x11, 0x90}));
    EXPECT_EQ(FlvTags::aacFrame(Bytes{1, 2}), (Bytes{0xAF, 1, 1, 2}));
    EXPECT_THROW(FlvTags::aacSequenceHeader(Bytes{0x11}), FlvError);
}

TEST(NetworkMonitor, MeasuresRateAndQueueAndFlagsAGrowingBacklog) {
    NetworkMonitor monitor(0s);
    monitor.enqueued(100'000);
    monitor.sent(60'000);
    auto report = monitor.sample(2s);
    ASSERT_TRUE(report);
    // 60,000 bytes over the two seconds since the start.
    EXPECT_EQ(report->measurement.bytesSentPerSecond, 30'000);
    EXPECT_EQ(report->measurement.queuedBytes, 40'000);
    EXPECT_EQ(report->event, MonitorEvent::status) << "40,000 queued is less than 60,000 sent";

    // The queue carries over: 40,000 + 200,000 - 50,000 = 190,000, now more than the 50,000 sent
    // since the last sample, which raises the warning.
    monitor.enqueued(200'000);
    monitor.sent(50'000);
    report = monitor.sample(3s);
    EXPECT_EQ(report->event, MonitorEvent::insufficientBandwidth);
    EXPECT_EQ(report->measurement.queuedBytes, 190'000);

    monitor.sent(190'000);
    EXPECT_EQ(monitor.sample(4s)->event, MonitorEvent::status);
    // No time has passed since the last sample, so there is no interval to work a rate out from
    // and no report.
    EXPECT_FALSE(monitor.sample(4s));
    EXPECT_EQ(monitor.clear(5s).event, MonitorEvent::reset);
    EXPECT_EQ(monitor.queuedBytes(), 0);
}

TEST(RtmpEndpoint, ParsesRtmpAndRtmpsAddresses) {
    const RtmpEndpoint plain = RtmpEndpoint::parse("rtmp://127.0.0.1:1936/live");
    EXPECT_FALSE(plain.secure);
    EXPECT_EQ(plain.port, 1936);
    EXPECT_EQ(plain.application, "live");
    EXPECT_EQ(plain.tcUrl, "rtmp://127.0.0.1:1936/live");
    const RtmpEndpoint secure = RtmpEndpoint::parse("rtmps://ingest.example.org/app/inst?x=1");
    EXPECT_TRUE(secure.secure);
    EXPECT_EQ(secure.port, 443);
    // The query stays part of the application, where services may put credentials; describeForLog
    // therefore stops at host and port.
    EXPECT_EQ(secure.application, "app/inst?x=1");
    EXPECT_EQ(secure.describeForLog(), "rtmps://ingest.example.org:443");

    // In turn: a foreign scheme, no application, a user and password, an empty host, no address at
    // all, and a port above 65535.
    for (const char* bad : {"https://host/live", "rtmp://host", "rtmp://user:pw@host/live",
                            "rtmp:///live", "not a url", "rtmp://host:99999/live"}) {
        try {
            RtmpEndpoint::parse(bad);
            // Reached only if parse returned, which means a bad address was accepted.
            ADD_FAILURE() << bad;
        } catch (const RtmpFailure& failure) {
            EXPECT_EQ(failure.code(), RtmpError::invalidURL) << bad;
        }
    }
}

}  // namespace
}  // namespace quelvo
