#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "outputs/AudioEncoderSession.hpp"
#include "outputs/VideoEncoderSession.hpp"

namespace quelvo {

// H.264 and AAC made by ffmpeg when the tests start: 3 s of 1280x720 30 fps Baseline video with
// a key frame every 60 frames and no B-frames, cut into access units, and 48 kHz stereo AAC
// frames. They stand in for the program's encoders, which the tests do not exercise here.
struct FixtureMedia {
    std::vector<std::vector<std::uint8_t>> accessUnits;
    std::vector<std::vector<std::uint8_t>> aacFrames;
    std::vector<std::uint8_t> audioSpecificConfig;

    static const FixtureMedia& shared();
};

// What the encoder doubles were asked, guarded for reading from the test's thread.
struct EncoderRecord {
    mutable std::mutex lock;
    std::vector<VideoSessionRequest> sessions;
    std::vector<std::int64_t> bitrates;  // live changes, in order
    std::vector<std::int64_t> presentationTicks;
    std::vector<const I420Frame*> pictures;      // of each encode, in order
    std::vector<std::int64_t> audioSampleTimes;  // of each block handed in
    std::vector<std::int64_t> audioBitrates;
    std::int64_t audioFlushes = 0;

    std::vector<std::int64_t> ticks() const;
    std::vector<const I420Frame*> encodedPictures() const;
    std::vector<std::int64_t> liveBitrates() const;
    std::size_t sessionCount() const;
    std::int64_t audioFlushCount() const;
};

class FixtureVideoEncoders final : public VideoEncoderFactory {
  public:
    std::unique_ptr<VideoEncoderSession> make(const VideoSessionRequest& request) override;
    EncoderRecord record;
    // Runs on the encoding thread before each picture is encoded; set before `make`.
    std::function<void()> beforeEncode;
};

class FixtureAudioEncoders final : public AudioEncoderFactory {
  public:
    std::unique_ptr<AudioEncoderSession> make(const AudioEncoderSettings& settings) override;
    EncoderRecord& record;
    explicit FixtureAudioEncoders(EncoderRecord& shared) : record(shared) {}
};

}  // namespace quelvo
