/*
 * Encodes a one-second clip with ffmpeg, probes the file and compares the reported fields with
 * what the encoder's arguments determine. The fixture gives every test its own folder, so the
 * tests can write under fixed names. The second test takes the failing path, where
 * MediaProbe::ofFile must throw with the reason in its message. ffmpeg with libx264 has to be
 * installed, since the clips are made at run time.
 */
#include "peers/ChildProcess.hpp"
#include "peers/MediaProbe.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace quelvo::peers {
namespace {

using namespace std::chrono_literals;

class MediaProbeTest : public testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp replaces the six X's in place, so it gets a mutable string, and folder_ takes
        // the name only after the folder exists.
        std::string pattern =
            (std::filesystem::temp_directory_path() / "quelvo-probe.XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    // One second of 640x360 25 fps picture and 48 kHz stereo tone, with x264's `bFrames`.
    std::string encodeClip(const std::string& name, int bFrames) {
        const std::string path = folder_ + "/" + name;
        // Both lavfi sources are endless, so -t 1, placed after the inputs, is what ends the
        // output. The file: prefix keeps ffmpeg from reading a protocol out of the path.
        const ChildOutcome outcome = ChildProcess::run({"ffmpeg",
                                                        "-hide_banner",
                                                        "-nostdin",
                                                        "-loglevel",
                                                        "error",
                                                        "-f",
                                                        "lavfi",
                                                        "-i",
                                                        "testsrc2=size=640x360:rate=25",
                                                        "-f",
                                                        "lavfi",
                                                        "-i",
                                                        "sine=sample_rate=48000",
                                                        "-t",
                                                        "1",
                                                        "-c:v",
                                                        "libx264",
                                                        "-profile:v",
                                                        "main",
                                                        "-bf",
                                                        std::to_string(bFrames),
                                                        "-c:a",
                                                        "aac",
                                                        "-ac",
                                                        "2",
                                                        "file:" + path},
                                                       30s);
        // EXPECT, because ASSERT returns without a value and this method returns a string; after a
        // failed encoding the path still goes back to the caller.
        EXPECT_TRUE(outcome.exit.succeeded()) << outcome.standardError;
        return path;
    }

    std::string folder_;
};

TEST_F(MediaProbeTest, ReportsTheStreamsOfAFileWithAnAwkwardName) {
    struct Case {
        int bFrames;
        int reportedBFrames;
    };
    // The reported field is the reordering depth, not the number asked for: with three B-frames in
    // a row x264 uses the middle one as a reference, which makes a depth of 2.
    for (const Case c : {Case{0, 0}, Case{3, 2}}) {
        SCOPED_TRACE(c.bFrames);
        const MediaProbe probe = MediaProbe::ofFile(
            encodeClip("-clip 'one' $x;" + std::to_string(c.bFrames) + ".mp4", c.bFrames));
        EXPECT_NE(probe.formatName.find("mp4"), std::string::npos);
        EXPECT_NEAR(probe.duration, 1.0, 0.1);
        ASSERT_EQ(probe.streams.size(), 2u);
        const ProbedStream& video = probe.firstStream("video");
        EXPECT_EQ(video.codecName, "h264");
        EXPECT_EQ(video.profile, "Main");
        EXPECT_EQ(video.width, 640);
        EXPECT_EQ(video.height, 360);
        EXPECT_DOUBLE_EQ(video.frameRate, 25.0);
        EXPECT_NEAR(video.averageFrameRate, 25.0, 0.01);
        EXPECT_EQ(video.hasBFrames, c.reportedBFrames);
        EXPECT_EQ(video.readFrames, 25);
        // Fatal, as the next line dereferences the optional.
        ASSERT_TRUE(video.duration.has_value());
        EXPECT_NEAR(*video.duration, 1.0, 0.05);
        const ProbedStream& audio = probe.firstStream("audio");
        EXPECT_EQ(audio.codecName, "aac");
        EXPECT_EQ(audio.profile, "LC");
        EXPECT_EQ(audio.sampleRate, 48000);
        EXPECT_EQ(audio.channels, 2);
        EXPECT_EQ(audio.width, 0);
        // An AAC frame holds 1024 samples, so one second gives 48000 / 1024, about 47 frames; the
        // bound leaves room for how the encoder pads the ends.
        EXPECT_GT(audio.readFrames, 40);
        EXPECT_THROW(probe.firstStream("subtitle"), std::runtime_error);
    }
}

TEST_F(MediaProbeTest, AFileThatIsNoMediaOrIsMissingIsAnErrorWithFfprobesReason) {
    const std::string text = folder_ + "/notes.flv";
    // The temporary stream closes at the end of this statement, so the text is in the file before
    // the probe opens it.
    std::ofstream(text) << "not a video";
    const struct {
        std::string path;
        std::string reason;
    } cases[] = {{text, "Invalid data"}, {folder_ + "/missing.flv", "No such file"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // EXPECT_THROW alone would not compare the message, hence the try block.
        try {
            MediaProbe::ofFile(c.path);
            ADD_FAILURE() << "probing did not fail";
        } catch (const std::runtime_error& error) {
            EXPECT_NE(std::string(error.what()).find(c.reason), std::string::npos) << error.what();
        }
    }
}

}  // namespace
}  // namespace quelvo::peers
