/*
 * Checks how the player prepares a clip, which picture it gives for a time, and how it stops. Its
 * work goes to a manual queue that moves only when a test runs it, so a test can look at the state
 * between a request and its decoding. `prepare` must be followed by a run of the queue before its
 * answer arrives; asking for a frame can drop passed pictures and queue the decoding of more.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "peers/ChildProcess.hpp"
#include "peers/TemporaryFolder.hpp"
#include "platform/ManualExecutor.hpp"
#include "platform/Outcome.hpp"
#include "replays/ReplayPlayer.hpp"
#include "replays/StillImage.hpp"

namespace quelvo {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The media files are made once and shared by all tests here, which therefore must not change
// them. The queue and the players are new for each test.
class ReplayPlayerTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        // Must come first, since `made` and the still both write into this folder. It is a pointer
        // so that the folder can go when the suite ends.
        folder = new peers::TemporaryFolder();
        // Pictures every 0.1 seconds from 0, for two seconds.
        tenPerSecond =
            made("ten.mov", {"-f", "lavfi", "-i", "testsrc2=size=1280x720:rate=10:duration=2",
                             "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p"});
        sound = made("sound.mov", {"-f", "lavfi", "-i", "sine=duration=1", "-c:a", "aac"});
        picture = made("picture.png", {"-f", "lavfi", "-i", "color=c=red:s=800x600", "-frames:v",
                                       "1", "-f", "image2", "-c:v", "png"});
        still = StillImage::prepare(picture, folder->path() / "Replays");
    }
    static void TearDownTestSuite() { delete folder; }

    static fs::path made(const std::string& name, std::vector<std::string> arguments) {
        const fs::path file = folder->path() / name;
        arguments.insert(arguments.begin(), {"ffmpeg", "-v", "error", "-y"});
        arguments.push_back("file:" + file.string());
        const auto outcome = peers::ChildProcess::run(arguments, 120s);
        EXPECT_TRUE(outcome.exit.succeeded()) << outcome.standardError;
        return file;
    }

    // Every player lets go of its reader on its queue, which runs once more at the end.
    ~ReplayPlayerTest() override {
        players.clear();
        queue->runUntilIdle();
    }

    // The reference stays valid when more players are added: the vector may move its pointers, but
    // not the players they own.
    ReplayPlayer& newPlayer() {
        return *players.emplace_back(std::make_unique<ReplayPlayer>(queue));
    }

    // Prepares `file` on `on` and runs the queue; the error's text, or none on success.
    std::optional<std::string> prepared(const fs::path& file, bool isStill, ReplayPlayer& on) {
        // Stands until the callback runs, so a player that never answers is not mistaken for
        // success.
        std::optional<std::string> error = "no answer";
        on.prepare(file, isStill, [&](std::exception_ptr failure) {
            error = failure ? std::optional(messageOf(failure, "?")) : std::nullopt;
        });
        queue->runUntilIdle();
        return error;
    }
    std::optional<std::string> prepared(const fs::path& file, bool isStill = false) {
        return prepared(file, isStill, player);
    }

    static inline peers::TemporaryFolder* folder = nullptr;
    static inline fs::path tenPerSecond;
    static inline fs::path sound;
    static inline fs::path picture;
    static inline fs::path still;

    std::shared_ptr<ManualExecutor> queue = std::make_shared<ManualExecutor>();
    std::vector<std::unique_ptr<ReplayPlayer>> players;
    // Declared last because `newPlayer` uses both `queue` and `players`, which must already be
    // constructed.
    ReplayPlayer& player = newPlayer();
};

TEST_F(ReplayPlayerTest, AMovieIsDecodedTwelvePicturesAheadAndResumedOnlyByAsking) {
    ASSERT_EQ(prepared(tenPerSecond), std::nullopt);
    EXPECT_EQ(player.heldFrames(), ReplayPlayer::framesAhead);
    EXPECT_EQ(queue->pendingCount(), 0u) << "nothing decodes until a tick asks";
    const FrameRef first = player.frame(0);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->width(), 1280);
    EXPECT_EQ(player.frame(0.02), first) << "still the picture due";
    const FrameRef next = player.frame(0.5);
    ASSERT_TRUE(next);
    EXPECT_NE(next, first);
    // Pictures 0 to 0.4 are passed at 0.5, which leaves 12 - 5 = 7. The queue has not run yet, so
    // none has been refilled.
    EXPECT_EQ(player.heldFrames(), 7u) << "the five passed pictures are dropped";
    queue->runUntilIdle();
    EXPECT_EQ(player.heldFrames(), ReplayPlayer::framesAhead) << "never more than twelve";
    for (double t = 0.6; t < 2.0; t += 0.1) {
        EXPECT_TRUE(player.frame(t)) << t;
        queue->runUntilIdle();
        EXPECT_LE(player.heldFrames(), ReplayPlayer::framesAhead);
    }
}

TEST_F(ReplayPlayerTest, APictureIsDueFromFiftyMillisecondsEarlyToHalfASecondLate) {
    ASSERT_EQ(prepared(tenPerSecond), std::nullopt);
    const struct {
        double t;
        bool shown;
    } cases[] = {
        {-0.06, false},  // the first picture, at 0, is 60 ms ahead
        {-0.04, true},
        {1.5, true},  // the newest held picture (1.1) is 0.4 seconds behind
        {1.61, false},
    };
    // The times only rise, because passed pictures are gone, and the queue is not run in between.
    // The newest picture therefore stays the twelfth, at 1.1 seconds, and 1.61 is 0.51 behind it.
    for (const auto& c : cases) {
        EXPECT_EQ(bool(player.frame(c.t)), c.shown) << c.t;
    }
}

TEST_F(ReplayPlayerTest, AStillIsShownAtEveryTimeWithoutDecoding) {
    ASSERT_EQ(prepared(still, true), std::nullopt);
    const FrameRef shown = player.frame(0);
    ASSERT_TRUE(shown);
    // A time far beyond any clip still gives the very same frame, not a new copy.
    EXPECT_EQ(player.frame(300), shown);
    EXPECT_EQ(queue->pendingCount(), 0u);
}

TEST_F(ReplayPlayerTest, PreparationFailuresNameWhatWasMissing) {
    EXPECT_EQ(prepared(sound), "Replay has no video");
    // A fresh player for each of these, so no failure depends on the one before.
    EXPECT_EQ(prepared(picture, false, newPlayer()), "Cannot read replay");
    EXPECT_EQ(prepared(tenPerSecond, true, newPlayer()),
              "Saved image is unavailable. Load the image again.");
}

TEST_F(ReplayPlayerTest, StoppingDuringPreparationFailsItAndEndsEveryAnswer) {
    const struct {
        fs::path file;
        bool isStill;
        const char* message;
    } cases[] = {
        {tenPerSecond, false, "Replay cancelled"},
        {still, true, "Image playback cancelled"},
    };
    for (const auto& c : cases) {
        ReplayPlayer& stopped = newPlayer();
        std::optional<std::string> error;
        stopped.prepare(c.file, c.isStill,
                        [&](std::exception_ptr failure) { error = messageOf(failure, "none"); });
        // The queue has not run since `prepare`, so this stops a preparation that is still
        // waiting. The second call shows that stopping twice is allowed.
        stopped.stop();
        stopped.stop();
        queue->runUntilIdle();
        // The callback must still come, with an error that names the kind of clip. Without it
        // `error` would stay empty.
        EXPECT_EQ(error, c.message);
        EXPECT_FALSE(stopped.frame(0));
        EXPECT_EQ(stopped.heldFrames(), 0u);
    }
    ASSERT_EQ(prepared(tenPerSecond), std::nullopt);
    // Here the clip is ready and pictures are held. None may be given out from this moment,
    // neither before the queue has run nor after.
    player.stop();
    EXPECT_FALSE(player.frame(0));
    queue->runUntilIdle();
    EXPECT_FALSE(player.frame(0.1));
}

}  // namespace
}  // namespace quelvo
