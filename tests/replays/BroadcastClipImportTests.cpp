/*
 * Imports real media files, made with ffmpeg for each test, and checks which are refused, what the
 * accepted ones become and how the answer is delivered. A conversion reads from the drops folder
 * and writes to a Clips folder inside the session folder. Refusals come back as error messages,
 * and the first test expects the Clips folder to hold nothing afterwards.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/QuelvoError.hpp"
#include "peers/FfmpegCommand.hpp"
#include "peers/MediaProbe.hpp"
#include "peers/TemporaryFolder.hpp"
#include "platform/ManualExecutor.hpp"
#include "platform/Outcome.hpp"
#include "replays/BroadcastClipImporter.hpp"

namespace quelvo {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Also the answer for an empty file, a folder and a missing file, as the cases below show.
constexpr const char* tooLarge = "Choose a file smaller than 150 MB.";
constexpr const char* tooLong = "Video and audio clips must be 30 seconds or shorter.";

class BroadcastClipImportTest : public ::testing::Test {
  protected:
    fs::path made(const std::string& name, std::vector<std::string> arguments) const {
        return peers::ffmpegFile(drops.path(), name, std::move(arguments));
    }
    // A file of `size` bytes that takes no room on disk.
    fs::path sparse(const std::string& name, off_t size) const {
        // Growing the file with ftruncate leaves a hole that reads as zeros. O_EXCL makes a name
        // used twice in one test fail instead of reusing the file.
        const fs::path file = drops.path() / name;
        const int descriptor = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        EXPECT_GE(descriptor, 0);
        EXPECT_EQ(::ftruncate(descriptor, size), 0);
        ::close(descriptor);
        return file;
    }
    // Gives the message of the refusal, or "accepted" if the conversion went through. An exception
    // of another type is not caught and fails the test.
    std::string refusal(const fs::path& source) const {
        try {
            BroadcastClipImporter::convert(source, clips());
        } catch (const QuelvoError& error) {
            return error.what();
        }
        return "accepted";
    }
    // The fixture does not create this folder, so its absence is a valid state that prepared() has
    // to handle.
    fs::path clips() const { return session.path() / "Clips"; }
    std::vector<fs::path> prepared() const {
        std::vector<fs::path> files;
        // Iterating a folder that does not exist would throw; no folder counts as no files.
        if (!fs::exists(clips())) return files;
        for (const auto& entry : fs::directory_iterator(clips())) files.push_back(entry.path());
        return files;
    }

    peers::TemporaryFolder drops;
    peers::TemporaryFolder session;
};

TEST_F(BroadcastClipImportTest, RefusedFilesLeaveTheClipsFolderUntouched) {
    struct Case {
        fs::path source;
        std::string message;
    };
    // The cases run from the path to the content: no absolute path, then a size that is refused,
    // then media that does not qualify. The limit is 150 * 1024 * 1024 = 157,286,400 bytes and one
    // byte more is too large. Clips of 31 seconds exceed the 30 allowed. The GIF holds a single
    // frame and still gets the message for video and audio.
    const Case cases[] = {
        {"", "Drop a local image, video or audio file."},
        {"relative/clip.mov", "Drop a local image, video or audio file."},
        {drops.write("empty.mov", ""), tooLarge},
        {drops.path(), tooLarge},
        {drops.path() / "missing.mov", tooLarge},
        {sparse("huge.mov", 157'286'401), tooLarge},
        // Exactly the limit passes the size test; zeros are no movie.
        {sparse("limit.mov", 157'286'400), tooLong},
        // A list of other files, named as a movie, is never opened as one.
        {drops.write("list.mov", "ffconcat version 1.0\nfile '/etc/hostname'\n"), tooLong},
        {made("long.mov", {"-f", "lavfi", "-i", "testsrc2=size=160x120:rate=30:duration=31", "-c:v",
                           "libx264", "-preset", "ultrafast"}),
         tooLong},
        {made("horn.wav", {"-f", "lavfi", "-i", "sine=frequency=440:duration=31"}), tooLong},
        {made("tune.gif", {"-f", "lavfi", "-i", "color=c=red:s=64x64", "-frames:v", "1"}), tooLong},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(refusal(c.source), c.message) << c.source;
    }
    // Checked after all the cases, so a leftover from any one of them would show.
    EXPECT_TRUE(prepared().empty());
}

TEST_F(BroadcastClipImportTest, KindsFollowTheExtensionThenTheTracks) {
    // The upper-case extension is accepted as well.
    const fs::path picture =
        made("Team Photo.PNG", {"-f", "lavfi", "-i", "color=c=blue:s=640x480", "-frames:v", "1",
                                "-f", "image2", "-c:v", "png"});
    const BroadcastClip still = BroadcastClipImporter::convert(picture, clips());
    EXPECT_EQ(still.kind, BroadcastClip::Kind::image);
    EXPECT_EQ(still.title, "Team Photo");
    // A still picture has no running time, so its duration is exactly zero.
    EXPECT_EQ(still.duration, 0);
    EXPECT_EQ(still.url.parent_path(), clips());

    const fs::path movie = made("Goal Celebration.final.mov",
                                {"-f", "lavfi", "-i", "testsrc2=size=320x240:rate=25:duration=2",
                                 "-f", "lavfi", "-i", "sine=frequency=1000:duration=2", "-c:v",
                                 "libx264", "-preset", "ultrafast", "-c:a", "aac", "-shortest"});
    const BroadcastClip video = BroadcastClipImporter::convert(movie, clips());
    EXPECT_EQ(video.kind, BroadcastClip::Kind::video);
    EXPECT_EQ(video.title, "Goal Celebration.final") << "only the last extension goes";
    EXPECT_NEAR(video.duration, 2.0, 0.05);
    const auto converted = peers::MediaProbe::ofFile(video.url);
    // The source is 320 pixels wide, so the video was scaled up and not just copied.
    EXPECT_EQ(converted.firstStream("video").width, 1280);
    EXPECT_EQ(converted.firstStream("audio").sampleRate, 48000) << "its sound plays with it";

    // Sound in any accepted container, a movie without pictures included, becomes an M4A.
    const fs::path wave =
        made("horn.wav", {"-f", "lavfi", "-i", "sine=frequency=440:duration=2", "-ar", "44100"});
    const fs::path soundMovie =
        made("crowd.mov", {"-f", "lavfi", "-i", "sine=frequency=880:duration=1.5", "-c:a", "aac"});
    // Both sources are expected to give the same form, 48 kHz stereo AAC, though one is a 44.1 kHz
    // wave file and the other has a movie's extension.
    for (const auto& [source, seconds] : {std::pair{wave, 2.0}, std::pair{soundMovie, 1.5}}) {
        SCOPED_TRACE(source);
        const BroadcastClip sound = BroadcastClipImporter::convert(source, clips());
        EXPECT_EQ(sound.kind, BroadcastClip::Kind::audio);
        EXPECT_TRUE(sound.url.filename().string().starts_with("Audio-"));
        EXPECT_EQ(sound.url.extension(), ".m4a");
        // AAC codes sound in frames of 1024 samples, about 21 ms at 48 kHz, so a length need not
        // come out exact.
        EXPECT_NEAR(sound.duration, seconds, 0.03);
        const auto probe = peers::MediaProbe::ofFile(sound.url);
        ASSERT_EQ(probe.streams.size(), 1u);
        EXPECT_EQ(probe.streams[0].codecName, "aac");
        EXPECT_EQ(probe.streams[0].sampleRate, 48000);
        EXPECT_EQ(probe.streams[0].channels, 2);
        EXPECT_NEAR(probe.duration, seconds, 0.05);
    }
    // One picture, one video and two sounds. A name used twice would have overwritten a file and
    // lowered the count.
    EXPECT_EQ(prepared().size(), 4u) << "each drop has a file of its own";
}

TEST_F(BroadcastClipImportTest, PreparationAnswersOnItsQueueOnce) {
    auto queue = std::make_shared<ManualExecutor>();
    BroadcastClipImporter importer(queue);
    int answers = 0;
    std::string message;
    // The callback holds the test's variables by reference, so the queue has to be emptied before
    // they go out of scope.
    importer.prepare(drops.write("empty.wav", ""), clips(),
                     [&](std::exception_ptr error, BroadcastClip) {
                         ++answers;
                         message = messageOf(error, "none");
                     });
    // Even a file that is refused at once must not be answered from inside prepare(); the answer
    // waits until the queue runs.
    EXPECT_EQ(answers, 0);
    queue->runUntilIdle();
    EXPECT_EQ(answers, 1);
    EXPECT_EQ(message, tooLarge);
}

}  // namespace
}  // namespace quelvo
