/*
 * Checks the way from interleaved float samples to a timestamped audio buffer and back.
 * PCMBuffer::make throws on input that is not whole stereo frames, while PCMBuffer::samples
 * answers an unusable buffer with an empty optional. The reading side accepts 48 kHz stereo 32-bit
 * float, and the declared frame count has to match the bytes exactly.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "base/QuelvoError.hpp"
#include "media/PCMBuffer.hpp"

namespace quelvo {
namespace {

std::vector<float> ramp(std::size_t count) {
    std::vector<float> samples(count);
    // Values rise from -0.5 towards 0.5, so lost or reordered samples show up in a comparison.
    for (std::size_t i = 0; i < count; ++i) samples[i] = float(i) / float(count) - 0.5f;
    return samples;
}

TEST(PCMBufferTest, MakeRefusesEmptyAndOddArrays) {
    // 1 and 3 samples leave a frame without its right channel; 0 holds no frame at all.
    for (std::size_t count : {0u, 1u, 3u}) {
        const std::vector<float> samples(count, 0.1f);
        try {
            PCMBuffer::make(samples, MediaTime{});
            FAIL() << count;
        } catch (const QuelvoError& error) {
            EXPECT_EQ(error.message(), "Invalid stereo PCM buffer");
        }
    }
}

TEST(PCMBufferTest, MakeStampsOneTickAndRoundTrips) {
    const std::vector<float> samples = ramp(3200);
    // 3200 samples are 1600 frames of two 4-byte floats, 8 bytes each. The time 11200 / 48000 is
    // the start of tick 7 and must be kept as given, not reduced.
    const AudioSampleBuffer buffer = PCMBuffer::make(samples, MediaTime{1600 * 7, 48000});
    EXPECT_EQ(buffer.sampleFrames, 1600);
    EXPECT_EQ(buffer.presentationTime, (MediaTime{11200, 48000}));
    ASSERT_TRUE(buffer.format);
    EXPECT_EQ(buffer.format->bytesPerFrame, 8u);
    const auto decoded = PCMBuffer::samples(buffer);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(*decoded, samples);
}

TEST(PCMBufferTest, SamplesRefuseForeignFormats) {
    const AudioSampleBuffer good = PCMBuffer::make(ramp(64), MediaTime{});
    // The good buffer has 32 frames in 256 bytes. One frame less or more, 253 bytes, or 32000
    // declared frames all break the rule that bytes equal frames * 8, so a wrong count cannot lead
    // to reading past the data.
    const std::vector<std::pair<std::string, std::function<void(AudioSampleBuffer&)>>> cases = {
        {"44.1 kHz", [](AudioSampleBuffer& b) { b.format->sampleRate = 44100; }},
        {"mono", [](AudioSampleBuffer& b) { b.format->channelsPerFrame = 1; }},
        {"16-bit integer",
         [](AudioSampleBuffer& b) {
             b.format->bitsPerChannel = 16;
             b.format->isFloat = false;
         }},
        {"non-interleaved", [](AudioSampleBuffer& b) { b.format->isNonInterleaved = true; }},
        {"not PCM",
         [](AudioSampleBuffer& b) { b.format->encoding = AudioStreamFormat::Encoding::other; }},
        {"no format", [](AudioSampleBuffer& b) { b.format.reset(); }},
        {"no data", [](AudioSampleBuffer& b) { b.data.reset(); }},
        {"short block", [](AudioSampleBuffer& b) { b.data->resize(b.data->size() - 8); }},
        {"partial frame", [](AudioSampleBuffer& b) { b.data->resize(b.data->size() - 3); }},
        {"more frames declared", [](AudioSampleBuffer& b) { b.sampleFrames *= 1000; }},
        {"negative frames", [](AudioSampleBuffer& b) { b.sampleFrames = -1; }},
        {"bytes beyond the frames",
         [](AudioSampleBuffer& b) { b.data->resize(b.data->size() + 8); }},
    };
    for (const auto& [name, change] : cases) {
        // Starts from a copy of the good buffer, so that the change under test is what causes the
        // refusal.
        AudioSampleBuffer buffer = good;
        change(buffer);
        EXPECT_FALSE(PCMBuffer::samples(buffer)) << name;
    }
}

TEST(PCMBufferTest, SamplesIgnorePackedAndEmptyBlockIsEmpty) {
    AudioSampleBuffer buffer = PCMBuffer::make(ramp(4), MediaTime{});
    // The packed flag alone does not make a buffer foreign.
    buffer.format->isPacked = false;
    EXPECT_TRUE(PCMBuffer::samples(buffer));

    // Count and data are emptied together, since they must agree. The result is a present but
    // empty vector, which differs from the empty optional of a refusal.
    buffer.sampleFrames = 0;
    buffer.data->clear();
    const auto empty = PCMBuffer::samples(buffer);
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->empty());
}

}  // namespace
}  // namespace quelvo
