#include <gtest/gtest.h>

#include "outputs/RecorderFixture.hpp"
#include "peers/MediaProbe.hpp"
#include "peers/ScratchDisk.hpp"

namespace quelvo::testing {
namespace {

using namespace std::chrono_literals;

class RecorderFailureTest : public RecorderFixture {
  protected:
    // Appends as the frame loop does, without waiting for the encoder; returns the error that
    // ended the recording, if one did.
    std::optional<QuelvoError> appendUntilRefused(SegmentRecorder& recorder, std::int64_t first,
                                                  std::int64_t count) {
        for (std::int64_t tick = first; tick < first + count; ++tick) {
            try {
                recorder.append(pictures[std::size_t(tick % pictureCount)],
                                peers::SyntheticProgram::audio(tick), tick);
            } catch (const QuelvoError& error) {
                return error;
            }
            queue.runUntilIdle();
        }
        return std::nullopt;
    }
};

TEST_F(RecorderFailureTest, AFullDiskEndsTheRecordingAndKeepsWhatWasWritten) {
    auto disk = peers::scratchDiskOrSkip(peers::ScratchFilesystem::tmpfs, 3'500'000);
    if (!disk) return;
    const auto folder = disk->path() / "session";
    auto recorder = makeRecorder(folder, 2);

    std::optional<QuelvoError> failure;
    for (std::int64_t tick = 0; tick < 3000 && !failure; ++tick) {
        // A writer that met the full disk stays unready; the next append reports its failure.
        becomesReady(*recorder, std::chrono::seconds(2));
        try {
            recorder->append(pictures[std::size_t(tick % pictureCount)],
                             peers::SyntheticProgram::audio(tick), tick);
        } catch (const QuelvoError& error) {
            failure = error;
        }
        queue.runUntilIdle();
    }
    ASSERT_TRUE(failure) << "the disk never filled";
    // A segment file or the manifest, whichever met the full disk first.
    const std::string message = failure->message();
    EXPECT_TRUE(message.starts_with("Recording file program-") ||
                message.starts_with("The recording manifest could not be written"))
        << message;
    EXPECT_TRUE(message.ends_with(": No space left on device.")) << message;

    // The engine answers the failed append by stopping with its error.
    const auto result = stop(*recorder, failure);
    EXPECT_FALSE(result.ok());
    const auto& segments = recorder->manifest().segments;
    EXPECT_EQ(recorder->manifest().state, "error");
    ASSERT_GE(segments.size(), 2u);
    for (const auto& segment : segments) {
        EXPECT_TRUE(segment.completed ||
                    segment.error.value_or("").ends_with(": No space left on device."))
            << segment.file;
    }

    // On disk: the last manifest that could be written, and every whole segment still whole.
    const auto kept = manifestOnDisk(folder);
    ASSERT_GE(kept.segments.size(), 1u);
    std::size_t whole = 0;
    for (const auto& segment : kept.segments) {
        if (!segment.completed) continue;
        ++whole;
        EXPECT_FALSE(segment.error);
        const auto probe = peers::MediaProbe::ofFile((folder / segment.file).string());
        EXPECT_EQ(probe.firstStream("video").readFrames, 60) << segment.file;
    }
    EXPECT_GE(whole, 1u);
}

TEST_F(RecorderFailureTest, ASegmentIsRefusedWhileTheTwoBeforeItStillFinalize) {
    // An encoder far slower than the ticks, with room to queue them all, keeps each closed
    // segment finalizing long after the next one has begun.
    auto settings = fastSettings();
    settings.writer.video.preset = "veryslow";
    settings.writer.videoQueueLimit = 1000;
    settings.writer.audioQueueLimit = 1000;
    const auto folder = scratch / "slow";
    auto recorder = makeRecorder(folder, 1, std::nullopt, settings);

    const auto refused = appendUntilRefused(*recorder, 0, 90);
    ASSERT_TRUE(refused) << "the segments finalized in time";
    EXPECT_EQ(refused->message(), "Storage is too slow to finalize recordings");
    EXPECT_EQ(recorder->manifest().segments.size(), 2u);
    EXPECT_EQ(recorder->manifest().droppedVideoFrames, 0);

    const auto result = stop(*recorder, refused);
    EXPECT_EQ(messageOf(result.error(), ""), "Storage is too slow to finalize recordings");
    const auto manifest = manifestOnDisk(folder);
    EXPECT_EQ(manifest.state, "error");
    ASSERT_EQ(manifest.segments.size(), 2u);
    EXPECT_TRUE(manifest.segments[0].completed);
    EXPECT_TRUE(manifest.segments[1].completed);
    EXPECT_FALSE(std::filesystem::exists(folder / "program-0003.mov"));
}

TEST_F(RecorderFailureTest, ADiskThatHangsForLongerThanASyncCostsNoPicture) {
    auto disk = peers::scratchDiskOrSkip(peers::ScratchFilesystem::ext4, 64'000'000);
    if (!disk) return;
    const auto folder = disk->path() / "session";
    auto recorder = makeRecorder(folder, 60);
    feed(*recorder, 0, 45);

    // A second and a half of ticks while nothing reaches the disk for at least 600 ms: the
    // encoder keeps taking every picture, with the whole recording (three seconds) still within
    // what may wait for the disk.
    const auto file = folder / "program-0001.mov";
    disk->freeze();
    const auto sizeFrozen = std::filesystem::file_size(file);
    const auto thawAt = std::chrono::steady_clock::now() + 600ms;
    feed(*recorder, 45, 45);
    std::this_thread::sleep_until(thawAt);
    EXPECT_EQ(std::filesystem::file_size(file), sizeFrozen) << "the disk was not held";
    disk->thaw();

    const auto result = stop(*recorder);
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(recorder->manifest().droppedVideoFrames, 0);
    EXPECT_TRUE(manifestOnDisk(folder).segments[0].completed);
    EXPECT_EQ(peers::MediaProbe::ofFile(file.string()).firstStream("video").readFrames, 90);
}

TEST_F(RecorderFailureTest, AStalledDiskDropsPicturesThenStopsOnAudioAndGivesUpFinalizing) {
    auto disk = peers::scratchDiskOrSkip(peers::ScratchFilesystem::ext4, 64'000'000);
    if (!disk) return;
    const auto folder = disk->path() / "session";
    auto recorder = makeRecorder(folder, 60);
    feed(*recorder, 0, 90);

    disk->freeze();
    const auto drift = appendUntilRefused(*recorder, 90, 1000);
    ASSERT_TRUE(drift) << "the stalled writer kept taking audio";
    EXPECT_EQ(drift->message(),
              "Recorder cannot keep up with audio. Recording stopped to avoid silent sync drift.");
    EXPECT_GT(recorder->manifest().droppedVideoFrames, 0);
    EXPECT_EQ(recorder->manifest().droppedAudioBuffers, 1);

    // The disk comes back only once the segment has been given up.
    recorder->onError = [&](const QuelvoError& error) {
        reported.push_back(error.message());
        disk->thaw();
    };
    std::optional<RecordingResult> result;
    recorder->stop(drift, [&](RecordingResult r) { result = std::move(r); });
    queue.runUntilIdle();
    EXPECT_FALSE(result);
    queue.advance(29s);
    EXPECT_FALSE(result);
    queue.advance(1s);
    ASSERT_TRUE(result);
    EXPECT_EQ(messageOf(result->error(), ""), "Recording finalization failed");
    EXPECT_EQ(reported, std::vector<std::string>{"Recording finalization failed"});

    const auto manifest = manifestOnDisk(folder);
    EXPECT_EQ(manifest.state, "error");
    ASSERT_EQ(manifest.segments.size(), 1u);
    EXPECT_FALSE(manifest.segments[0].completed);
    EXPECT_EQ(manifest.segments[0].error, "Recording finalization failed");
    EXPECT_EQ(manifest.droppedAudioBuffers, 1);
}

}  // namespace
}  // namespace quelvo::testing
