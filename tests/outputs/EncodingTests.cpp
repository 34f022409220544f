/*
 * Checks the parts that turn program pictures and sound into a movie file, from the sample fifo
 * and the picture conversion up to both encoders feeding one writer. Pictures are timed in ticks
 * and sound in sample frames, 1600 of them to a tick. An encoder may hand back fewer packets than
 * it took pictures or blocks and keep the rest until its flush, so the tests that count packets
 * add what the flush gives.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <numeric>
#include <thread>

#include "base/QuelvoError.hpp"

#include "outputs/encoding/AacEncoder.hpp"
#include "outputs/encoding/AudioFrameFifo.hpp"
#include "outputs/encoding/FragmentedMovWriter.hpp"
#include "outputs/encoding/H264Encoder.hpp"
#include "peers/MediaProbe.hpp"
#include "peers/SyntheticProgram.hpp"
#include "peers/TemporaryFolder.hpp"

namespace quelvo {
namespace {

// Both channels of sample frame i hold from + i, so a sample's value tells where it came from.
// Whole numbers this small are exact in a float, which lets the tests compare for equality.
std::vector<float> ramp(std::size_t frames, float from) {
    std::vector<float> samples(frames * 2);
    for (std::size_t i = 0; i < frames; ++i) samples[2 * i] = samples[2 * i + 1] = from + float(i);
    return samples;
}

TEST(AudioFrameFifoTest, CutsTicksIntoEncoderFramesWithoutLosingASample) {
    AudioFrameFifo fifo(1024, 2);
    std::vector<AudioFrame> frames;
    for (int tick = 0; tick < 3; ++tick) {
        for (auto& frame : fifo.push(ramp(1600, float(tick * 1600)), tick * 1600)) {
            frames.push_back(std::move(frame));
        }
    }
    // 4800 sample frames: four whole frames and 704 waiting.
    ASSERT_EQ(frames.size(), 4u);
    for (std::size_t i = 0; i < frames.size(); ++i) {
        EXPECT_EQ(frames[i].position, std::int64_t(i * 1024));
        ASSERT_EQ(frames[i].samples.size(), 2048u);
        EXPECT_EQ(frames[i].samples.front(), float(i * 1024));
        // Samples are interleaved, so index 2046 is the left channel of sample frame 1023, the
        // last of the 1024.
        EXPECT_EQ(frames[i].samples[2046], float(i * 1024 + 1023));
    }
    const auto last = fifo.flush();
    ASSERT_TRUE(last);
    EXPECT_EQ(last->position, 4096);
    // The last frame starts at 4096 and holds 704 sample frames, so its number 703 is 4096 + 703 =
    // 4799.
    EXPECT_EQ(last->samples[2 * 703], 4799.0f);
    EXPECT_EQ(last->samples[2 * 704], 0.0f);  // completed with silence
    EXPECT_FALSE(fifo.flush());
}

TEST(AudioFrameFifoTest, AGapBetweenTicksStaysAGapInTime) {
    AudioFrameFifo fifo(1024, 2);
    EXPECT_TRUE(fifo.push(ramp(1000, 1), 0).empty());
    // The next block starts two ticks later: the open frame is closed with silence at 0 and the
    // new block's first frame starts at its own position.
    const auto frames = fifo.push(ramp(1600, 5000), 3200);
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].position, 0);
    EXPECT_EQ(frames[0].samples[2 * 999], 1000.0f);
    EXPECT_EQ(frames[0].samples[2 * 1000], 0.0f);
    EXPECT_EQ(frames[1].position, 3200);
    EXPECT_EQ(frames[1].samples[0], 5000.0f);
    // Of the 1600 new sample frames 1024 went out and 576 wait, so the flush has a frame that
    // starts at 4224.
    EXPECT_EQ(fifo.flush()->position, 3200 + 1024);

    EXPECT_THROW(fifo.push(ramp(10, 0), 0), std::invalid_argument);  // before the last block
    // Three floats are not whole stereo sample frames. The position lies far ahead, so only the
    // size can be refused.
    EXPECT_THROW(fifo.push(std::vector<float>(3), 99999), std::invalid_argument);
}

bool samePlanes(const I420Frame& a, const I420Frame& b) {
    return std::ranges::equal(a.y(), b.y()) && std::ranges::equal(a.u(), b.u()) &&
           std::ranges::equal(a.v(), b.v());
}

TEST(I420FrameTest, PooledConversionsReuseAReleasedFrameAndOverwriteAllOfIt) {
    peers::SyntheticProgram program;
    I420FramePool pool;
    const I420Frame* first = nullptr;
    for (std::int64_t tick = 0; tick < 5; ++tick) {
        const auto frame = program.frame(tick * 37);
        // The reference goes at the end of each round, which returns the frame to the pool before
        // the next conversion asks for one.
        const I420FrameRef pooled = I420Frame::fromBGRA(*frame, pool);
        if (first == nullptr) first = pooled.get();
        EXPECT_EQ(pooled.get(), first);
        EXPECT_TRUE(samePlanes(*pooled, *I420Frame::fromBGRA(*frame))) << tick;
    }
    EXPECT_EQ(pool.createdCount(), 1u);

    // A frame still held by an encoder is never handed out again.
    const I420FrameRef held = I420Frame::fromBGRA(*program.frame(0), pool);
    // The frame in held is still in use, so the pool has to make a second one, and filling that
    // must leave the planes of held as they were.
    const I420FrameRef next = I420Frame::fromBGRA(*program.frame(1), pool);
    EXPECT_NE(held.get(), next.get());
    EXPECT_TRUE(samePlanes(*held, *I420Frame::fromBGRA(*program.frame(0))));
}

TEST(AacEncoderTest, EncodesTicksIntoStampedFramesAfterItsPriming) {
    AacEncoder encoder;
    EXPECT_EQ(encoder.frameSize(), 1024);
    EXPECT_FALSE(encoder.audioSpecificConfig().empty());
    std::vector<EncodedAudioPacket> packets;
    // Thirty ticks of 1600 are 48000 sample frames, or 46.875 encoder frames. The last packet can
    // therefore end past 48000, and the test asks only for at least that.
    for (int tick = 0; tick < 30; ++tick) {
        for (auto& packet : encoder.encode(peers::SyntheticProgram::audio(tick), tick * 1600)) {
            packets.push_back(std::move(packet));
        }
    }
    for (auto& packet : encoder.flush()) packets.push_back(std::move(packet));
    ASSERT_FALSE(packets.empty());
    // The encoder's priming comes before the sound proper, so the first packet's time is negative
    // by that padding.
    EXPECT_EQ(packets.front().pts, -encoder.initialPadding());
    for (std::size_t i = 1; i < packets.size(); ++i) {
        EXPECT_EQ(packets[i].pts - packets[i - 1].pts, 1024);
    }
    // One second of sound, every sample frame encoded.
    EXPECT_GE(packets.back().pts + packets.back().duration, 48000);
}

class H264EncoderTest : public ::testing::Test {
  protected:
    static H264EncoderSettings fast() {
        H264EncoderSettings settings;
        settings.preset = "ultrafast";
        return settings;
    }
    // Ends with a flush, so the packets can be counted against the pictures. Times start at 0 on
    // each call, and each test calls it once per encoder.
    std::vector<EncodedVideoPacket> encode(H264Encoder& encoder, int frames) {
        std::vector<EncodedVideoPacket> packets;
        for (int pts = 0; pts < frames; ++pts) {
            const auto picture = I420Frame::fromBGRA(*program.frame(pts));
            for (auto& packet : encoder.encode(*picture, pts)) packets.push_back(std::move(packet));
        }
        for (auto& packet : encoder.flush()) packets.push_back(std::move(packet));
        return packets;
    }
    peers::SyntheticProgram program;
};

TEST_F(H264EncoderTest, KeyFramesAtTheIntervalAndNoReordering) {
    H264Encoder encoder(fast());
    EXPECT_FALSE(encoder.parameterSets().empty());
    const auto packets = encode(encoder, 130);
    ASSERT_EQ(packets.size(), 130u);
    for (std::size_t i = 0; i < packets.size(); ++i) {
        EXPECT_EQ(packets[i].pts, std::int64_t(i));  // presentation order is decoding order
        EXPECT_EQ(packets[i].dts, packets[i].pts);
        // Of the 130 pictures, 0, 60 and 120 must be key frames; a key frame elsewhere is not
        // ruled out.
        if (i % 60 == 0) {
            EXPECT_TRUE(packets[i].keyFrame) << i;
        }
    }
}

TEST_F(H264EncoderTest, ALiveBitRateChangeNeedsADataRateLimitAndARefusalIsSeen) {
    H264Encoder unlimited(fast());
    // Without a data-rate limit x264 takes the call but keeps its rate: that is a refusal.
    EXPECT_NE(unlimited.changeBitRate(1'200'000, std::nullopt), 0);
    // The rate is still the default, which fast() leaves alone: a refused change must not show in
    // the settings.
    EXPECT_EQ(unlimited.settings().bitRate, 4'000'000);

    auto settings = fast();
    settings.bitRate = 3'500'000;
    settings.profile = H264Profile::baseline;
    settings.level = 31;
    // The limit is 0.1875 times the bit rate here, and again in the change below, where 1,200,000
    // gives 225,000.
    settings.dataRateLimit = DataRateLimit{656'250, 1.0};
    H264Encoder limited(settings);
    // Some pictures go through first, so the change meets an encoder already at work.
    encode(limited, 5);
    EXPECT_EQ(limited.changeBitRate(1'200'000, DataRateLimit{225'000, 1.0}), 0);
    EXPECT_EQ(limited.settings().bitRate, 1'200'000);
}

// What a stop or a crash can lose: the pictures taken and not yet given out.
TEST_F(H264EncoderTest, PicturesStayInsideTheEncoderNoLongerThanItsDelayAllows) {
    struct Case {
        H264Delay delay;
        int mostHeld;
    };
    for (const Case c : {Case{H264Delay::none, 0}, Case{H264Delay::bounded, 5}}) {
        H264EncoderSettings settings;
        settings.delay = c.delay;
        H264Encoder encoder(settings);
        int held = 0, mostHeld = 0, given = 0;
        for (int pts = 0; pts < 20; ++pts) {
            const int out =
                int(encoder.encode(*I420Frame::fromBGRA(*program.frame(pts)), pts).size());
            given += out;
            // Each call puts one picture in and may take packets out. With the bounded delay, five
            // calls that return nothing bring held to 5; one packet per call then keeps it there,
            // and the flush must give the last five.
            held += 1 - out;
            mostHeld = std::max(mostHeld, held);
        }
        given += int(encoder.flush().size());
        EXPECT_EQ(mostHeld, c.mostHeld) << int(c.delay);
        EXPECT_EQ(given, 20) << "the flush gives out every picture still held";
    }
}

TEST_F(H264EncoderTest, RefusesWhatItCannotEncode) {
    auto settings = fast();
    settings.preset = "no-such-preset";
    EXPECT_THROW(H264Encoder{settings}, QuelvoError);
    H264Encoder encoder(fast());
    EXPECT_THROW(encoder.encode(I420Frame(640, 360), 0), QuelvoError);
}

// What a kill loses: the pictures of a fragment reach the file once its last one is written,
// without waiting for the next fragment's first.
TEST_F(H264EncoderTest, AFragmentReachesTheFileWithItsLastPicture) {
    peers::TemporaryFolder folder;
    const auto file = folder.path() / "fragments.mov";
    auto settings = fast();
    // With no delay each encode returns its own picture's packet, so every picture reaches the
    // writer without a flush.
    settings.delay = H264Delay::none;
    H264Encoder video(settings);
    AacEncoder audio(AacEncoderSettings{});
    FragmentedMovWriter mov(file, 12, nullptr);
    mov.start({settings.width, settings.height, settings.fps, video.parameterSets()},
              {48000, 2, audio.frameSize(), audio.initialPadding(), audio.audioSpecificConfig()});
    const auto fragment = int(std::lround(settings.fps * FragmentedMovWriter::fragmentSeconds));
    // Two whole fragments.
    for (int pts = 0; pts < 2 * fragment; ++pts) {
        for (const auto& packet : video.encode(*I420Frame::fromBGRA(*program.frame(pts)), pts)) {
            mov.writeVideo(packet);
        }
        for (const auto& packet : audio.encode(peers::SyntheticProgram::audio(pts), pts * 1600)) {
            mov.writeAudio(packet);
        }
    }
    long frames = 0;
    // The file is read while the writer is still open. Finishing comes only after the count, as it
    // could otherwise be what brought the last fragment to the file.
    for (const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
         frames < 2 * fragment && std::chrono::steady_clock::now() < end;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        try {
            frames = peers::MediaProbe::ofFile(file.string()).firstStream("video").readFrames;
        } catch (const std::exception&) {
            // Not yet written.
        }
    }
    EXPECT_EQ(frames, 2 * fragment);
    mov.finish();
}

}  // namespace
}  // namespace quelvo
