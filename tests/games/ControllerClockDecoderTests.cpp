/*
 * Builds scoreboard frames byte by byte and checks what the decoder keeps from them: the clock,
 * the time it was received, and the counts of valid and rejected packets. body, checksumOf and
 * frame build on each other so that the checksum fits whatever fields are given, which lets a test
 * break one field and still get past the checksum. decoded feeds the bytes to a new decoder in one
 * call; tests that need an earlier clock or split reads call receive themselves.
 */
#include "games/ControllerClockDecoder.hpp"

#include <gtest/gtest.h>

#include <numeric>
#include <string>

namespace quelvo {
namespace {

// SYN and ETB bound a frame and count towards neither the checksum nor the length cap.
const std::string syn = "\x16";
const std::string etb = "\x17";

// Everything between SYN and the checksum: header, SOH, item, offset, STX, text, EOT.
std::string body(std::string_view item, std::string_view offset, std::string_view text,
                 std::string_view header = "00000000") {
    return std::string(header) + "\x01" + std::string(item) + std::string(offset) + "\x02" +
           std::string(text) + "\x04";
}

// Sums the bytes modulo 256 and writes two upper-case hex digits. Each char goes through uint8_t
// first, since a signed char would make bytes from 0x80 up negative. For the " 8:00" body the sum
// is 1120, or 0x460, which leaves "60".
std::string checksumOf(std::string_view body) {
    const auto sum = static_cast<std::uint8_t>(std::accumulate(
        body.begin(), body.end(), 0u,
        [](unsigned total, char c) { return total + static_cast<std::uint8_t>(c); }));
    return hex::encode(ByteView(&sum, 1), hex::LetterCase::upper);
}

std::string frame(std::string_view body) {
    return syn + std::string(body) + checksumOf(body) + etb;
}

std::string clockFrame(std::string_view text) {
    return frame(body("004210", "0000", text));
}

ControllerClockDecoder decoded(const std::string& bytes, double now = 10) {
    ControllerClockDecoder decoder;
    decoder.receive(asBytes(bytes), now);
    return decoder;
}

TEST(ControllerClockDecoder, ReadsTheEightMinuteVector) {
    // Spelled out by hand so that the helpers are checked too. The literal is cut after each
    // control byte because a hex escape takes in every hex digit behind it: \x01 joined to 0042
    // would be read as one escape.
    const std::string vector =
        "\x16"
        "00000000\x01"
        "0042100000\x02"
        " 8:00\x04"
        "60\x17";
    ASSERT_EQ(vector.size(), 30u);
    EXPECT_EQ(clockFrame(" 8:00"), vector);

    const auto decoder = decoded(vector, 42.5);
    EXPECT_EQ(decoder.clock(), "8:00");
    EXPECT_EQ(decoder.clockReceivedAt(), 42.5);
    EXPECT_EQ(decoder.validPackets(), 1);
    EXPECT_EQ(decoder.rejectedPackets(), 0);
    EXPECT_EQ(checksumOf(body("004210", "0000", "12:34")), "72");
}

TEST(ControllerClockDecoder, ReadsAFrameSplitAcrossReads) {
    // The ETB in the noise comes before any SYN, so it closes no frame and must not count as a
    // rejection.
    const std::string bytes = "noise\x17" + clockFrame("12:34") + "trailing";
    ControllerClockDecoder decoder;
    // One byte per call makes the decoder carry a half-read frame from call to call.
    for (char c : bytes) decoder.receive(asBytes(std::string_view(&c, 1)), 1);
    EXPECT_EQ(decoder.clock(), "12:34");
    EXPECT_EQ(decoder.validPackets(), 1);
    EXPECT_EQ(decoder.rejectedPackets(), 0);
}

TEST(ControllerClockDecoder, ChecksumIsExactlyTwoHexDigitsOfEitherCase) {
    // " 8:00~1" sums to 0x0F and " 8:00A" to 0xA1.
    const std::string sumsToF = body("004210", "0000", " 8:00~1");
    const std::string sumsToA1 = body("004210", "0000", " 8:00A");
    ASSERT_EQ(checksumOf(sumsToF), "0F");
    ASSERT_EQ(checksumOf(sumsToA1), "A1");
    // With a sum of 0x0F, a lenient number parser would take "+F" or " F" for 15 as well; only two
    // real hex digits may pass.
    struct Case {
        std::string checksum;
        bool accepted;
    } const cases[] = {
        {"0F", true},  {"0f", true},  {"+F", false}, {" F", false},
        {"F ", false}, {"-F", false}, {"0G", false},
    };
    for (const Case& c : cases) {
        const auto decoder = decoded(syn + sumsToF + c.checksum + etb);
        EXPECT_EQ(decoder.validPackets(), c.accepted ? 1 : 0) << c.checksum;
        EXPECT_EQ(decoder.rejectedPackets(), c.accepted ? 0 : 1) << c.checksum;
    }
    EXPECT_EQ(decoded(syn + sumsToA1 + "a1" + etb).clock(), "8:00");
}

TEST(ControllerClockDecoder, RefusesBrokenFramesAndKeepsTheClock) {
    std::string wrongChecksum = clockFrame(" 7:00");
    // The last byte is ETB, so size - 2 is the second checksum digit: "5F" becomes "51".
    wrongChecksum[wrongChecksum.size() - 2] = '1';
    const std::string noEot = syn + "00000000\x01" + "0042100000\x02" + " 7:00" + "60" + etb;
    // The entries built with frame() carry a fitting checksum, so another check has to refuse
    // them. An offset of 4095 with two characters would end at 4097; 4094 with two, which the next
    // test accepts, ends at 4096.
    const std::string cases[] = {
        wrongChecksum,
        noEot,
        syn + "a" + etb,
        syn + etb,
        frame(body("004211", "0000", " 7:00")),
        frame(body("004210", "0000", " 7:00", "00000001")),
        frame(body("004210", "0000", " 7:00", "0000000")),  // SOH at 7
        frame(body("004210", "000", " 7:00")),              // STX at 18
        frame(body("004210", "00a0", " 7:00")),
        frame(body("004210", "0000", " 7:00\x7f")),
        frame(body("004210", "0000", " 7:00\x1f")),
        frame(body("004210", "4095", "ab")),
        frame("0000\x02\x04"),  // a text frame too short for its header
    };
    for (const std::string& bad : cases) {
        ControllerClockDecoder decoder;
        decoder.receive(asBytes(clockFrame(" 8:00")), 1);
        decoder.receive(asBytes(bad), 2);
        EXPECT_EQ(decoder.rejectedPackets(), 1) << bad;
        EXPECT_EQ(decoder.validPackets(), 1) << bad;
        EXPECT_EQ(decoder.clock(), "8:00") << bad;
        EXPECT_EQ(decoder.clockReceivedAt(), 1) << bad;
    }
}

TEST(ControllerClockDecoder, ValidFramesThatLeaveOrClearTheClock) {
    // Text changes the clock when it covers the five positions from offset 0. Offset 5 starts
    // behind them and "7:00" is one character short, so both leave "8:00"; " 45.3" and five blanks
    // cover them without being a clock and clear it, along with its time.
    struct Case {
        std::string frame;
        std::optional<std::string> clock;
    } const cases[] = {
        {frame(body("004210", "0005", " 7:00")), "8:00"},
        {frame(body("004210", "0000", "7:00")), "8:00"},
        {frame(body("004210", "4094", "ab")), "8:00"},
        {clockFrame(" 45.3"), std::nullopt},
        {clockFrame("     "), std::nullopt},
        {clockFrame("99:59 and more text"), "99:59"},
    };
    for (const Case& c : cases) {
        ControllerClockDecoder decoder;
        decoder.receive(asBytes(clockFrame(" 8:00")), 1);
        decoder.receive(asBytes(c.frame), 2);
        EXPECT_EQ(decoder.validPackets(), 2) << c.frame;
        EXPECT_EQ(decoder.rejectedPackets(), 0) << c.frame;
        EXPECT_EQ(decoder.clock(), c.clock) << c.frame;
        EXPECT_EQ(decoder.clockReceivedAt().has_value(), c.clock.has_value()) << c.frame;
    }
}

TEST(ControllerClockDecoder, DropsAFrameWithoutTextUncounted) {
    const auto decoder =
        decoded(frame("00000000\x01"
                      "0042100000\x04"));
    EXPECT_EQ(decoder.validPackets(), 0);
    EXPECT_EQ(decoder.rejectedPackets(), 0);
}

TEST(ControllerClockDecoder, SynInsideAFrameStartsOver) {
    // The second SYN drops this unfinished frame without counting it; bytes kept from it would
    // spoil the checksum of the next.
    const std::string partial = syn +
                                "00000000\x01"
                                "00421";
    const auto decoder = decoded(partial + clockFrame(" 6:30"));
    EXPECT_EQ(decoder.clock(), "6:30");
    EXPECT_EQ(decoder.validPackets(), 1);
    EXPECT_EQ(decoder.rejectedPackets(), 0);
}

// A frame of `length` bytes without text that passes its checksum: decoding drops it uncounted,
// so only the length cap can count it.
std::string untextedFrameOf(std::size_t length) {
    // The length covers what lies between SYN and ETB: length - 3 zeros, one EOT and two checksum
    // digits. It must be at least 3, as the subtraction is unsigned and would wrap.
    const std::string content = std::string(length - 3, '0') + "\x04";
    return content + checksumOf(content);
}

TEST(ControllerClockDecoder, CapsAFrameAt4200Bytes) {
    // The cap trips on the 4201st byte itself, without waiting for an ETB, and counts once per
    // frame: the 4201 cases stay at 1 through the junk that follows.
    struct Case {
        std::size_t length;
        std::string then;
        std::int64_t rejected;
        // Junk that follows a frame still open at 4200 bytes makes it overlong.
        std::int64_t rejectedAfterJunk;
    } const cases[] = {
        {4200, etb, 0, 0}, {4201, etb, 1, 1}, {4200, "", 0, 1}, {4201, "", 1, 1}, {4200, "x", 1, 1},
    };
    for (const Case& c : cases) {
        ControllerClockDecoder decoder;
        decoder.receive(asBytes(syn + untextedFrameOf(c.length) + c.then), 1);
        EXPECT_EQ(decoder.rejectedPackets(), c.rejected) << c.length << " then " << c.then;
        EXPECT_EQ(decoder.validPackets(), 0) << c.length;
        // After an overlong frame everything up to the next SYN, its ETB too, is ignored.
        decoder.receive(asBytes("junk" + etb + clockFrame(" 1:00")), 2);
        EXPECT_EQ(decoder.rejectedPackets(), c.rejectedAfterJunk) << c.length << " then " << c.then;
        EXPECT_EQ(decoder.clock(), "1:00") << c.length;
    }
}

TEST(ControllerClockDecoder, ShowsAClockForThreeSeconds) {
    // Shown from the moment of receipt through exactly three seconds, both ends included. A time
    // before the receipt, 99.99 against 100, shows nothing. Expiry affects the display alone, so
    // clock() still has its value afterwards.
    const auto decoder = decoded(clockFrame(" 8:00"), 100);
    struct Case {
        double now;
        bool shown;
    } const cases[] = {{100, true}, {101.5, true}, {103.0, true}, {103.01, false}, {99.99, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(decoder.displayedClock(c.now),
                  c.shown ? std::optional<std::string>("8:00") : std::nullopt)
            << c.now;
    }
    EXPECT_EQ(decoder.clock(), "8:00");
    EXPECT_EQ(ControllerClockDecoder().displayedClock(0), std::nullopt);
}

TEST(ControllerClockDecoder, RecognisesTheClockForm) {
    // The form is one or two ASCII digits, a colon and two digits up to 59, so minutes may reach
    // 99. A leading space is refused here, although a frame's " 8:00" yields "8:00". The last two
    // strings below hold Arabic-Indic digits in UTF-8.
    for (const char* clock : {"0:00", "7:05", "12:34", "59:59", "99:59", "00:00"}) {
        EXPECT_TRUE(ControllerClockDecoder::isClock(clock)) << clock;
    }
    for (const char* notClock :
         {"7:5", "123:00", "5:60", "12:75", "5::00", " 8:00", "8:00 ", "", ":00", "1:", "800",
          "8:0a", "a1:23", "Q4", "-1:00", "8:00:00", "\xd9\xa8:00", "8:\xd9\xa0\xd9\xa0"}) {
        EXPECT_FALSE(ControllerClockDecoder::isClock(notClock)) << notClock;
    }
}

}  // namespace
}  // namespace quelvo
