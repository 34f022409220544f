/*
 * Tests a simulated countdown clock and the controller frames it produces. Time is passed in as
 * plain seconds, so the tests need no waiting. Frames are compared byte for byte, fed straight to
 * ControllerClockDecoder, and finally sent through a pseudo-terminal pair and decoded on the far
 * side.
 */
#include "games/ClockSimulator.hpp"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "games/ControllerClockDecoder.hpp"
#include "peers/PseudoTerminalPair.hpp"

namespace quelvo {
namespace {

std::string asString(const Bytes& bytes) {
    return {bytes.begin(), bytes.end()};
}

TEST(ClockSimulator, CountsDownFromEightMinutes) {
    struct Case {
        double now;
        bool looping;
        std::string text;
    } const cases[] = {
        {100, true, "8:00"},    {100.5, true, "8:00"}, {101, true, "7:59"},
        {580, true, "0:00"},    {580.5, true, "8:00"}, {581, true, "7:59"},
        {580.5, false, "0:00"}, {2000, false, "0:00"}, {99, true, "8:00"},
    };
    for (const Case& c : cases) {
        ClockSimulator simulator;
        simulator.setLooping(c.looping);
        simulator.setRunning(true, 100);
        EXPECT_EQ(simulator.text(c.now), c.text) << c.now << " looping " << c.looping;
    }
    EXPECT_EQ(ClockSimulator().text(1000), "8:00");
}

TEST(ClockSimulator, StoppedTimeDoesNotCount) {
    ClockSimulator simulator;
    simulator.setRunning(true, 100);
    // 100 seconds have run, leaving 380, or 6:20. The pause from 200 to 260 is not counted, so one
    // more second gives 6:19.
    EXPECT_EQ(simulator.text(200), "6:20");
    simulator.setRunning(false, 200);
    EXPECT_EQ(simulator.text(250), "6:20");
    simulator.setRunning(true, 260);
    EXPECT_EQ(simulator.text(261), "6:19");
    EXPECT_TRUE(simulator.running());
}

TEST(ClockSimulator, ResetClampsAndRestarts) {
    struct Case {
        int seconds;
        int start;
        std::string text;
    } const cases[] = {{7000, 5999, "99:59"}, {-3, 0, "0:00"}, {5, 5, "0:05"}, {754, 754, "12:34"}};
    for (const Case& c : cases) {
        ClockSimulator simulator;
        simulator.setRunning(true, 10);
        // The 40 seconds already run are discarded and counting restarts from 50, with the clock
        // still running.
        simulator.reset(c.seconds, 50);
        EXPECT_EQ(simulator.startSeconds(), c.start) << c.seconds;
        EXPECT_EQ(simulator.text(50), c.text) << c.seconds;
        EXPECT_TRUE(simulator.running());
    }
    // A zero start never loops.
    ClockSimulator zero;
    zero.reset(0, 0);
    zero.setRunning(true, 0);
    EXPECT_EQ(zero.text(5), "0:00");
}

TEST(ClockSimulator, MakesTheControllerFrame) {
    ClockSimulator simulator;
    const auto eight = simulator.packet(0);
    ASSERT_TRUE(eight.has_value());
    // The literal is split after its hex escapes, since an escape like \x01 would otherwise
    // swallow the digits that follow. The time is padded to five characters. The two digits before
    // \x17 equal the low byte, in hex, of the sum of the bytes between \x16 and those digits: here
    // 1120, or 0x460, gives 60.
    EXPECT_EQ(asString(*eight),
              "\x16"
              "00000000\x01"
              "0042100000\x02"
              " 8:00\x04"
              "60\x17");

    simulator.reset(754, 0);
    const auto twelve = simulator.packet(0);
    ASSERT_EQ(twelve->size(), 30u);
    // One byte, then 9 and 11 more, put the time at offset 21; its last two digits follow at 27.
    EXPECT_EQ(asString(*twelve).substr(21, 5), "12:34");
    EXPECT_EQ(asString(*twelve).substr(27, 2), "72");

    simulator.setInterrupted(true);
    EXPECT_EQ(simulator.packet(0), std::nullopt);
}

TEST(ClockSimulator, EveryFrameDecodes) {
    // One decoder takes the whole run, so a frame must also decode correctly after a different
    // one.
    ControllerClockDecoder decoder;
    ClockSimulator simulator;
    for (int seconds = 0; seconds <= ClockSimulator::maxStartSeconds; seconds += 7) {
        simulator.reset(seconds, seconds);
        decoder.receive(*simulator.packet(seconds), seconds);
        ASSERT_EQ(decoder.clock(), simulator.text(seconds)) << seconds;
    }
    EXPECT_EQ(decoder.rejectedPackets(), 0);
}

// The device side opened as the clock input opens a serial port: raw, 19200 baud, 8N1.
class SerialDevice {
  public:
    // O_NOCTTY keeps the line from becoming the test's controlling terminal.
    explicit SerialDevice(const std::string& path) : fd_(open(path.c_str(), O_RDWR | O_NOCTTY)) {
        if (fd_ < 0) throw std::runtime_error("cannot open " + path);
        termios settings{};
        tcgetattr(fd_, &settings);
        // Raw mode is essential: normal terminal input would treat frame bytes such as \x04 and
        // \x17 as editing keys.
        cfmakeraw(&settings);
        cfsetispeed(&settings, B19200);
        cfsetospeed(&settings, B19200);
        // The size bits must be cleared before CS8 is set, or old ones could remain.
        settings.c_cflag &= ~(PARENB | CSTOPB | CSIZE | CRTSCTS);
        settings.c_cflag |= CS8 | CLOCAL | CREAD;
        if (tcsetattr(fd_, TCSANOW, &settings) != 0) throw std::runtime_error("tcsetattr");
    }
    ~SerialDevice() { close(fd_); }
    // A copy would close the same descriptor twice.
    SerialDevice(const SerialDevice&) = delete;
    SerialDevice& operator=(const SerialDevice&) = delete;

    speed_t speed() const {
        termios settings{};
        tcgetattr(fd_, &settings);
        return cfgetispeed(&settings);
    }

    // What arrives within the bounded wait, chunk by chunk as a serial read delivers it.
    void readInto(ControllerClockDecoder& decoder, std::size_t expected, double now) {
        std::size_t received = 0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (received < expected && std::chrono::steady_clock::now() < deadline) {
            pollfd ready{fd_, POLLIN, 0};
            // The short wait lets the loop look at the deadline again when nothing arrives.
            if (poll(&ready, 1, 100) <= 0) continue;
            // The 64 bytes do not hold a whole number of 30-byte frames, so the decoder has to
            // join frames split between reads.
            std::uint8_t buffer[64];
            const ssize_t n = read(fd_, buffer, sizeof buffer);
            if (n <= 0) break;
            decoder.receive(ByteView(buffer, static_cast<std::size_t>(n)), now);
            received += static_cast<std::size_t>(n);
        }
    }

  private:
    int fd_;
};

TEST(ClockSimulator, FramesTravelThroughASerialLine) {
    // Declared before the device, so the device closes first.
    peers::PseudoTerminalPair line;
    SerialDevice device(line.devicePath());
    ASSERT_EQ(device.speed(), static_cast<speed_t>(B19200));

    ClockSimulator simulator;
    simulator.setRunning(true, 0);
    std::string sent;
    for (int tick = 0; tick < 40; ++tick) sent += asString(*simulator.packet(tick * 0.25));
    line.send(sent);

    ControllerClockDecoder decoder;
    device.readInto(decoder, sent.size(), 10);
    EXPECT_EQ(decoder.validPackets(), 40);
    EXPECT_EQ(decoder.rejectedPackets(), 0);
    // The last frame is made at 9.75 seconds, when 470.25 remain, which rounds up to 471, or 7:51.
    EXPECT_EQ(decoder.clock(), simulator.text(39 * 0.25));
    EXPECT_EQ(decoder.displayedClock(10), "7:51");
}

}  // namespace
}  // namespace quelvo
