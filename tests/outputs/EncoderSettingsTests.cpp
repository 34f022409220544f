/*
 * Checks the path from video settings to a running encoder session. Settings are first turned into
 * session options, and a comparison decides whether a change needs a new session or can be applied
 * to the current one. PublishVideoEncoder is then driven with a recording factory whose sessions
 * write everything they receive into one shared log: setSettings() applies live changes or marks
 * the session for recreation, and the next encode() makes the session. The last tests map a
 * request to H.264 encoder settings and repeat the live bit-rate change with the real encoder.
 */
#include "base/QuelvoError.hpp"
#include "outputs/H264EncoderFactory.hpp"
#include "outputs/PublishVideoEncoder.hpp"
#include "outputs/VideoEncoderSettings.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

namespace quelvo {
namespace {

// The two limits are bytes and seconds, and a zero asks for a derived value. Bytes become one and
// a half times the bit rate in bytes: 3,500,000 / 8 x 1.5 = 656,250. Seconds become 1. Each is
// derived on its own, so {0, 4} gives 225,000 bytes over 4 s, without scaling the bytes to the
// longer window. A list with one element, or no list, gives no limit.
TEST(VideoEncoderSettings, DataRateLimitIsDerivedOnlyInAverageMode) {
    struct Case {
        BitRateMode mode;
        std::int64_t bitRate;
        std::optional<std::vector<double>> limits;
        std::optional<DataRateLimit> expected;
    };
    const Case cases[] = {
        {BitRateMode::average, 3'500'000, std::vector<double>{0, 0}, DataRateLimit{656'250, 1}},
        {BitRateMode::average, 1'200'000, std::vector<double>{0, 0}, DataRateLimit{225'000, 1}},
        {BitRateMode::average, 1'200'000, std::vector<double>{500'000, 2},
         DataRateLimit{500'000, 2}},
        {BitRateMode::average, 1'200'000, std::vector<double>{0, 4}, DataRateLimit{225'000, 4}},
        {BitRateMode::average, 1'200'000, std::vector<double>{0}, std::nullopt},
        {BitRateMode::average, 1'200'000, std::nullopt, std::nullopt},
        {BitRateMode::constant, 1'200'000, std::vector<double>{0, 0}, std::nullopt},
        {BitRateMode::variable, 1'200'000, std::vector<double>{0, 0}, std::nullopt},
    };
    for (const Case& c : cases) {
        VideoEncoderSettings settings;
        settings.bitRateMode = c.mode;
        settings.bitRate = c.bitRate;
        settings.dataRateLimits = c.limits;
        const BitrateOptions options = settings.bitrateOptions();
        EXPECT_EQ(options.mode, c.mode);
        EXPECT_EQ(options.bitRate, c.bitRate);
        EXPECT_EQ(options.dataRateLimit, c.expected) << c.bitRate;
    }
}

// An unset reordering choice follows the profile: off for Baseline, on for the others here. An
// explicit value wins in both directions but leaves the entropy mode alone, so Baseline with
// reordering forced on still has no CABAC. The HEVC profile also reports no CABAC, although it
// does reorder.
TEST(VideoEncoderSettings, FrameReorderingAndEntropyFollowTheProfile) {
    struct Case {
        std::string profile;
        std::optional<bool> reordering;
        bool expectedReordering;
        bool expectedCabac;
    };
    const Case cases[] = {
        {"H264_Baseline_3_1", std::nullopt, false, false},
        {"H264_Main_AutoLevel", std::nullopt, true, true},
        {"H264_High_4_1", std::nullopt, true, true},
        {"H264_High_4_1", false, false, true},
        {"H264_Baseline_3_1", true, true, false},
        {"HEVC_Main_AutoLevel", std::nullopt, true, false},
    };
    for (const Case& c : cases) {
        VideoEncoderSettings settings;
        settings.profileLevel = c.profile;
        settings.allowFrameReordering = c.reordering;
        const VideoSessionOptions options = settings.makeOptions();
        EXPECT_EQ(options.allowFrameReordering, c.expectedReordering) << c.profile;
        EXPECT_EQ(options.cabacEntropy, c.expectedCabac) << c.profile;
        EXPECT_TRUE(options.realTime);
        EXPECT_EQ(options.profileLevel, c.profile);
        EXPECT_EQ(options.bitrate, settings.bitrateOptions());
    }
}

TEST(VideoEncoderSettings, DefaultsAreBaselineAtSmallSize) {
    const VideoEncoderSettings settings;
    EXPECT_EQ(settings.videoSize, (VideoSize{854, 480}));
    EXPECT_EQ(settings.bitRate, 640'000);
    EXPECT_EQ(settings.maxKeyFrameIntervalDuration, 2);
    EXPECT_EQ(settings.format, VideoFormat::h264);
    EXPECT_EQ(scalingModeValue(settings.scalingMode), "Trim");
    EXPECT_TRUE(settings.isHardwareAcceleratedEnabled);
    // No frame rate is assumed until one is set; publishing() below sets 30 for the session tests.
    EXPECT_FALSE(settings.expectedFrameRate);
}

TEST(VideoEncoderSettings, OnlySessionDefiningFieldsInvalidateTheSession) {
    using Change = void (*)(VideoEncoderSettings&);
    // Both reordering entries must invalidate: the base leaves the choice unset, and an unset
    // optional differs from false as well as from true, whatever the profile would resolve it to.
    const std::pair<const char*, Change> defining[] = {
        {"width", [](VideoEncoderSettings& s) { s.videoSize.width = 1280; }},
        {"height", [](VideoEncoderSettings& s) { s.videoSize.height = 720; }},
        {"key frames", [](VideoEncoderSettings& s) { s.maxKeyFrameIntervalDuration = 1; }},
        {"scaling", [](VideoEncoderSettings& s) { s.scalingMode = ScalingMode::letterbox; }},
        {"reordering false", [](VideoEncoderSettings& s) { s.allowFrameReordering = false; }},
        {"reordering true", [](VideoEncoderSettings& s) { s.allowFrameReordering = true; }},
        {"mode", [](VideoEncoderSettings& s) { s.bitRateMode = BitRateMode::constant; }},
        {"profile", [](VideoEncoderSettings& s) { s.profileLevel = "H264_Main_AutoLevel"; }},
        {"limits absent", [](VideoEncoderSettings& s) { s.dataRateLimits.reset(); }},
        {"limits element",
         [](VideoEncoderSettings& s) {
             s.dataRateLimits = {{0, 2}};
         }},
        {"low latency", [](VideoEncoderSettings& s) { s.isLowLatencyRateControlEnabled = true; }},
        {"hardware", [](VideoEncoderSettings& s) { s.isHardwareAcceleratedEnabled = false; }},
    };
    const VideoEncoderSettings base;
    for (const auto& [name, change] : defining) {
        // A fresh copy for each entry keeps the changes apart, so a failure names the one field
        // responsible.
        VideoEncoderSettings changed = base;
        change(changed);
        EXPECT_TRUE(changed.invalidateSession(base)) << name;
    }
    // These fields can differ while the session stays in use. A bit rate that is refused live
    // still leads to a new session, but through the answer of the session and not through this
    // comparison.
    const std::pair<const char*, Change> live[] = {
        {"bit rate", [](VideoEncoderSettings& s) { s.bitRate = 1; }},
        {"frame interval", [](VideoEncoderSettings& s) { s.frameInterval = 0.1; }},
        {"expected rate", [](VideoEncoderSettings& s) { s.expectedFrameRate = 30; }},
        {"format", [](VideoEncoderSettings& s) { s.format = VideoFormat::hevc; }},
    };
    for (const auto& [name, change] : live) {
        VideoEncoderSettings changed = base;
        change(changed);
        EXPECT_FALSE(changed.invalidateSession(base)) << name;
    }
}

// Sessions that record what reaches them; a live bit-rate change answers `refusal`.
struct SessionLog {
    std::vector<VideoSessionRequest> made;
    std::vector<BitrateOptions> liveBitrates;
    std::vector<double> expectedRates;
    std::vector<std::int64_t> encodedTicks;
    // Zero means that a live bit-rate change is accepted; another value is returned by
    // applyBitrate() as the refusal code. It can be set after the session exists, since sessions
    // read it at each call.
    std::int32_t refusal = 0;
    // The number of upcoming make() calls that throw; each failure uses up one.
    int failMakes = 0;
};

class RecordingSession final : public VideoEncoderSession {
  public:
    explicit RecordingSession(SessionLog& log) : log_(log) {}
    std::int32_t applyBitrate(const BitrateOptions& options) override {
        // Recorded before the answer is given, so refused changes appear in the log too.
        log_.liveBitrates.push_back(options);
        return log_.refusal;
    }
    void setExpectedFrameRate(double rate) override { log_.expectedRates.push_back(rate); }
    std::vector<EncodedVideoFrame> encode(const I420Frame&, std::int64_t tick) override {
        log_.encodedTicks.push_back(tick);
        // One output frame per input lets a test read a result of size 1 as proof that the picture
        // reached the session.
        return {EncodedVideoFrame{{0, 0, 0, 1, 0x65}, tick, tick, true}};
    }
    std::vector<EncodedVideoFrame> flush() override { return {}; }

  private:
    // Refers to the log inside the factory, so the factory has to outlive the sessions it makes.
    SessionLog& log_;
};

class RecordingFactory final : public VideoEncoderFactory {
  public:
    std::unique_ptr<VideoEncoderSession> make(const VideoSessionRequest& request) override {
        // A failed attempt throws before anything is recorded, so the list of made requests holds
        // successful creations only.
        if (log.failMakes > 0) {
            --log.failMakes;
            throw std::runtime_error("no encoder");
        }
        log.made.push_back(request);
        return std::make_unique<RecordingSession>(log);
    }
    SessionLog log;
};

// The data-rate limits keep their default, so the byte limit expected by the tests follows from
// the bit rate: 468,750 for 2,500,000. Two calls with different rates differ in nothing else,
// which makes the change between them a live one.
VideoEncoderSettings publishing(std::int64_t bitRate) {
    VideoEncoderSettings settings;
    settings.videoSize = {1280, 720};
    settings.bitRate = bitRate;
    settings.allowFrameReordering = false;
    settings.expectedFrameRate = 30;
    return settings;
}

// Compares whole lines, including the level in front such as "info: ".
bool logged(const PrivateTransportLog& log, const std::string& line) {
    const auto lines = log.lines();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// The encoder works with the factory and the log declared above it. Members are destroyed in
// reverse order, so the encoder and its session go before the objects they use; keep it below
// them.
class PublishVideoEncoderTest : public ::testing::Test {
  protected:
    RecordingFactory factory;
    PrivateTransportLog log;
    PublishVideoEncoder encoder{factory, log};
    I420Frame frame{1280, 720};
};

TEST_F(PublishVideoEncoderTest, SessionIsMadeOnTheFirstFrameFromTheCurrentSettings) {
    encoder.setSettings(publishing(3'500'000));
    // Setting values alone makes nothing, so several changes before the first frame would cost no
    // session.
    EXPECT_FALSE(encoder.hasSession());
    EXPECT_EQ(encoder.encode(frame, 30).size(), 1u);
    ASSERT_EQ(factory.log.made.size(), 1u);
    const VideoSessionRequest& made = factory.log.made[0];
    EXPECT_EQ(made.width, 1280);
    EXPECT_EQ(made.height, 720);
    EXPECT_FALSE(made.options.allowFrameReordering);
    EXPECT_EQ(made.options.bitrate.dataRateLimit, (DataRateLimit{656'250, 1}));
    // The expected rate reaches the session through its own call, once, in addition to the options
    // in the request.
    EXPECT_EQ(factory.log.expectedRates, std::vector<double>{30});
}

TEST_F(PublishVideoEncoderTest, LiveBitrateChangeKeepsTheSession) {
    encoder.setSettings(publishing(3'500'000));
    encoder.encode(frame, 30);
    encoder.setSettings(publishing(2'500'000));
    // The limit is derived again from the new rate and sent in the same call; keeping the old
    // 656,250 bytes would allow bursts sized for 3.5 Mb/s.
    ASSERT_EQ(factory.log.liveBitrates.size(), 1u);
    EXPECT_EQ(factory.log.liveBitrates[0].bitRate, 2'500'000);
    EXPECT_EQ(factory.log.liveBitrates[0].dataRateLimit, (DataRateLimit{468'750, 1}));
    encoder.encode(frame, 31);
    // A second frame after the change still finds one session, so nothing was postponed to the
    // next encode either.
    EXPECT_EQ(factory.log.made.size(), 1u);
    EXPECT_TRUE(logged(log, "info: bitRate change from 3500000 to 2500000"));
}

TEST_F(PublishVideoEncoderTest, RefusedLiveChangeRecreatesTheSessionOnTheNextFrame) {
    encoder.setSettings(publishing(3'500'000));
    encoder.encode(frame, 30);
    // Set after the first frame, so the session exists and the refusal meets a live change.
    factory.log.refusal = -12902;
    encoder.setSettings(publishing(1'800'000));
    EXPECT_TRUE(logged(log, "warning: Live bitrate update failed; recreating encoder: -12902"));
    EXPECT_TRUE(encoder.recreationPending());
    encoder.encode(frame, 31);
    ASSERT_EQ(factory.log.made.size(), 2u);
    // The refused rate is not lost: the replacement session is made from the current settings and
    // starts at 1.8 Mb/s.
    EXPECT_EQ(factory.log.made[1].options.bitrate.bitRate, 1'800'000);
    EXPECT_FALSE(encoder.recreationPending());
}

TEST_F(PublishVideoEncoderTest, SessionDefiningChangeAppliesNothingLive) {
    // The defaults are 854 x 480, so moving to the 1280 x 720 publishing settings changes the size
    // as well as the bit rate. The size forces a new session, and the bit rate travels with it
    // instead of being sent to the old one.
    VideoEncoderSettings small;
    encoder.setSettings(small);
    encoder.encode(frame, 30);
    encoder.setSettings(publishing(3'500'000));
    EXPECT_TRUE(factory.log.liveBitrates.empty());
    EXPECT_TRUE(encoder.recreationPending());
}

TEST_F(PublishVideoEncoderTest, FailedCreationSkipsTheFrameAndRetries) {
    encoder.setSettings(publishing(3'500'000));
    factory.log.failMakes = 1;
    // The creation error does not reach the caller: the frame yields no output and the request for
    // a session stays open.
    EXPECT_TRUE(encoder.encode(frame, 30).empty());
    EXPECT_TRUE(encoder.recreationPending());
    EXPECT_EQ(encoder.encode(frame, 31).size(), 1u);
    // Tick 30 was dropped, not held back for the new session, so the retry encodes only the frame
    // it was called with.
    EXPECT_EQ(factory.log.encodedTicks, std::vector<std::int64_t>{31});
}

TEST_F(PublishVideoEncoderTest, ExpectedRateRemovedLiveBecomesZero) {
    encoder.setSettings(publishing(3'500'000));
    encoder.encode(frame, 30);
    VideoEncoderSettings without = publishing(3'500'000);
    without.expectedFrameRate.reset();
    encoder.setSettings(without);
    // The 30 comes from creating the session. Clearing the value has to send an explicit 0, as the
    // session would otherwise keep working with the old rate.
    EXPECT_EQ(factory.log.expectedRates, (std::vector<double>{30, 0}));
}

TEST_F(PublishVideoEncoderTest, FrameIntervalSkipsFramesThatComeTooSoon) {
    VideoEncoderSettings settings = publishing(3'500'000);
    encoder.setSettings(settings);
    encoder.encode(frame, 30);
    settings.frameInterval = 0.1;  // three ticks
    encoder.setSettings(settings);
    // The distance is measured from the last encoded frame. Ticks 31 and 32 are less than three
    // after 30 and are skipped, 33 is encoded and becomes the new reference, and 36 is the next to
    // qualify.
    for (std::int64_t tick = 31; tick <= 36; ++tick) encoder.encode(frame, tick);
    EXPECT_EQ(factory.log.encodedTicks, (std::vector<std::int64_t>{30, 33, 36}));
}

TEST(H264EncoderFactory, PublishingSettingsBecomeABaselineEncoderWithKeyFramesEveryTwoSeconds) {
    struct Case {
        std::string profileLevel;
        H264Profile profile;
        std::optional<std::int32_t> level;
    };
    // The level is the last two numbers of the profile name joined together, so 3_1 becomes 31.
    // AutoLevel carries no number and leaves the level unset.
    const Case cases[] = {
        {"H264_Baseline_3_1", H264Profile::baseline, 31},
        {"H264_Main_AutoLevel", H264Profile::main, std::nullopt},
        {"H264_High_4_1", H264Profile::high, 41},
    };
    for (const Case& c : cases) {
        VideoEncoderSettings settings = publishing(2'500'000);
        settings.profileLevel = c.profileLevel;
        const VideoSessionRequest request{1280, 720,   VideoFormat::h264,
                                          30,   false, settings.makeOptions()};
        const H264EncoderSettings made = H264EncoderFactory::encoderSettings(request);
        EXPECT_EQ(made.profile, c.profile) << c.profileLevel;
        EXPECT_EQ(made.level, c.level) << c.profileLevel;
        // The default key-frame duration of 2 s at 30 frames per second gives 60 frames.
        EXPECT_EQ(made.keyFrameInterval, 60);
        EXPECT_EQ(made.fps, 30);
        EXPECT_EQ(made.bitRate, 2'500'000);
        EXPECT_EQ(made.dataRateLimit, (DataRateLimit{468'750, 1}));
        EXPECT_EQ(made.delay, H264Delay::none) << "a real-time session holds no picture back";
    }
    VideoSessionRequest hevc{1280, 720, VideoFormat::hevc, 30, false, publishing(1).makeOptions()};
    EXPECT_THROW(H264EncoderFactory::encoderSettings(hevc), QuelvoError);
    // Copied from the HEVC request and set back to H.264, so the unknown profile name is the only
    // reason left for the exception.
    VideoSessionRequest unknown = hevc;
    unknown.format = VideoFormat::h264;
    unknown.options.profileLevel = "H264_Extended_9";
    EXPECT_THROW(H264EncoderFactory::encoderSettings(unknown), QuelvoError);
}

// The real encoder takes a live change with a data-rate limit and refuses one without.
TEST(H264EncoderFactory, LiveBitrateChangesAreTakenOrRefusedByTheEncoderItself) {
    H264EncoderFactory factory;
    PrivateTransportLog log;
    PublishVideoEncoder encoder(factory, log);
    const auto picture = std::make_shared<I420Frame>(1280, 720);
    encoder.setSettings(publishing(3'500'000));
    encoder.encode(*picture, 30);
    encoder.setSettings(publishing(2'500'000));
    EXPECT_FALSE(encoder.recreationPending());

    VideoEncoderSettings unlimited = publishing(2'500'000);
    unlimited.dataRateLimits.reset();
    // Removing the limits changes a session-defining field, so the frame at tick 31 has to be
    // encoded first. It makes the session without limits that the following bit-rate change is
    // tried on.
    encoder.setSettings(unlimited);  // session-defining: a new session
    encoder.encode(*picture, 31);
    EXPECT_FALSE(encoder.recreationPending());
    // Only the bit rate differs now, so the change goes to the running session, which has no
    // data-rate limit and answers -1.
    unlimited.bitRate = 1'200'000;
    encoder.setSettings(unlimited);
    EXPECT_TRUE(encoder.recreationPending());
    EXPECT_TRUE(logged(log, "warning: Live bitrate update failed; recreating encoder: -1"));
    encoder.encode(*picture, 32);
    // The new session takes the lower rate at creation, so a refusal delays the change until the
    // next frame and does not block it.
    EXPECT_FALSE(encoder.recreationPending());
}

}  // namespace
}  // namespace quelvo
