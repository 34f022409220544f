#include <gtest/gtest.h>

#include <fstream>
#include <future>
#include <thread>

#include "outputs/RecorderFixture.hpp"
#include "peers/MediaProbe.hpp"
#include "peers/ScratchDisk.hpp"

namespace quelvo::testing {
namespace {

using namespace std::chrono_literals;

class RecorderFailureTest : public RecorderFixture {};

TEST_F(RecorderFailureTest, AFullDiskEndsTheRecordingAndKeepsWhatWasWritten) {
    auto disk = peers::scratchDiskOrSkip(peers::ScratchFilesystem::tmpfs, 3'500'000);
    if (!disk) return;
    const auto folder = disk->path() / "session";
    auto recorder = makeRecorder(folder, 2);

    const std::optional<QuelvoError> failure = recordUntilRefused(*recorder, 0);
    ASSERT_TRUE(failure) << "the disk never filled";
    // A segment file or the manifest, whichever met the full disk first.
    const std::string message = failure->message();
    EXPECT_TRUE(message.starts_with("Recording file program-") ||
                message.starts_with("Recording folder session could not be written"))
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
    ASSERT_TRUE(segmentListed(*recorder, folder));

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

TEST_F(RecorderFailureTest, AFrozenDiskAtASegmentChangeNeverHoldsTheMediaQueue) {
    auto disk = peers::scratchDiskOrSkip(peers::ScratchFilesystem::ext4, 64'000'000);
    if (!disk) return;
    const auto folder = disk->path() / "session";
    auto recorder = makeRecorder(folder, 2);
    feed(*recorder, 0, 50);
    ASSERT_TRUE(segmentListed(*recorder, folder));

    // Across the change to the second segment, with nothing reaching the disk: the ticks, run
    // as the media queue runs them, go on while the disk stays frozen.
    disk->freeze();
    auto appended = std::async(std::launch::async, [&] { feed(*recorder, 50, 40); });
    const bool media = appended.wait_for(20s) == std::future_status::ready;
    EXPECT_TRUE(media) << "the media queue waited for the frozen disk";
    EXPECT_EQ(manifestOnDisk(folder).segments.size(), 1u) << "the disk was not held";
    disk->thaw();
    appended.get();
    EXPECT_EQ(recorder->manifest().segments.size(), 2u);
    EXPECT_EQ(recorder->manifest().droppedVideoFrames, 0);

    // Once the disk answers, the manifest lists the new segment, whose file has its header.
    ASSERT_TRUE(segmentListed(*recorder, folder));
    feed(*recorder, 90, 30);
    ASSERT_TRUE(stop(*recorder).ok());
    const auto manifest = manifestOnDisk(folder);
    ASSERT_EQ(manifest.segments.size(), 2u);
    EXPECT_EQ(manifest.droppedVideoFrames, 0);
    for (const auto& segment : manifest.segments) {
        EXPECT_TRUE(segment.completed) << segment.file;
        EXPECT_EQ(peers::MediaProbe::ofFile((folder / segment.file).string())
                      .firstStream("video")
                      .readFrames,
                  60)
            << segment.file;
    }
}

TEST_F(RecorderFailureTest, AStartWhileTheEncodersStillOpenDropsNothing) {
    // The frame loop goes on at its pace while the first segment's encoders take a second and a
    // half to open, as on a busy machine.
    std::promise<void> release;
    auto opened = release.get_future().share();
    auto settings = fastSettings();
    settings.writer.opening = [opened] { opened.wait(); };
    const auto folder = scratch / "held";
    auto recorder = makeRecorder(folder, 60, std::nullopt, settings);
    EXPECT_FALSE(appendUntilRefused(*recorder, 0, 44));
    release.set_value();
    feed(*recorder, 44, 16);

    ASSERT_TRUE(stop(*recorder).ok());
    EXPECT_EQ(recorder->manifest().droppedVideoFrames, 0);
    const auto file = folder / "program-0001.mov";
    EXPECT_EQ(peers::MediaProbe::ofFile(file.string()).firstStream("video").readFrames, 60);
}

TEST_F(RecorderFailureTest, AFullDiskKeepsItsCauseAndTheManifestIsMendedWhenSpaceReturns) {
    auto disk = peers::scratchDiskOrSkip(peers::ScratchFilesystem::tmpfs, 8'000'000);
    if (!disk) return;
    const auto folder = disk->path() / "session";
    const auto filler = disk->path() / "filler";
    std::ofstream(filler, std::ios::binary) << std::string(4'000'000, 'x');
    auto recorder = makeRecorder(folder, 2);

    const std::optional<QuelvoError> failure = recordUntilRefused(*recorder, 0);
    ASSERT_TRUE(failure) << "the disk never filled";
    const std::string cause = failure->message();
    EXPECT_TRUE(cause.starts_with("Recording file program-")) << cause;
    EXPECT_TRUE(cause.ends_with(": No space left on device.")) << cause;

    // What little space is left goes too, so that the final manifest cannot be written.
    {
        std::ofstream rest(disk->path() / "rest", std::ios::binary);
        const std::string page(4096, 'y');
        while (rest.write(page.data(), std::streamsize(page.size())) && rest.flush()) {
        }
    }
    const auto result = stop(*recorder, failure);
    EXPECT_EQ(messageOf(result.error(), ""), cause) << "the manifest's failure replaced the cause";
    EXPECT_EQ(manifestOnDisk(folder).state, "recording");

    // Space returns: the manifest on disk becomes the whole account of the recording.
    std::filesystem::remove(filler);
    EXPECT_TRUE(eventually([&] { return manifestOnDisk(folder).state == "error"; }))
        << "the final manifest was never written";
    const auto mended = manifestOnDisk(folder);
    EXPECT_EQ(mended.encoded(), recorder->manifest().encoded());
    ASSERT_GE(mended.segments.size(), 2u);
    for (const auto& segment : mended.segments) {
        EXPECT_GT(segment.durationSeconds, 0) << segment.file;
    }
}

TEST_F(RecorderFailureTest, AFreezeLongerThanTheQueuesHoldCostsCountedPicturesOnly) {
    auto disk = peers::scratchDiskOrSkip(peers::ScratchFilesystem::ext4, 64'000'000);
    if (!disk) return;
    // The disk may fall only one fragment behind, so the frozen disk soon holds the encoder.
    auto settings = fastSettings();
    settings.writer.unwrittenFragmentLimit = 1;
    const auto folder = disk->path() / "session";
    auto recorder = makeRecorder(folder, 60, std::nullopt, settings);
    feed(*recorder, 0, 30);
    ASSERT_TRUE(segmentListed(*recorder, folder));

    disk->freeze();
    std::int64_t tick = 30;
    for (; tick < 130 && recorder->manifest().droppedVideoFrames < 5; ++tick) {
        ASSERT_NO_THROW(recorder->append(pictures[std::size_t(tick % pictureCount)],
                                         peers::SyntheticProgram::audio(tick), tick));
        queue.runUntilIdle();
    }
    disk->thaw();
    const std::int64_t dropped = recorder->manifest().droppedVideoFrames;
    ASSERT_GE(dropped, 5) << "the frozen disk never held the encoder";

    // Once the disk answers, the recording goes on and keeps everything it took.
    feed(*recorder, tick, 30);
    ASSERT_TRUE(stop(*recorder).ok());
    const auto manifest = manifestOnDisk(folder);
    EXPECT_EQ(manifest.state, "complete");
    EXPECT_EQ(manifest.droppedVideoFrames, dropped);
    ASSERT_EQ(manifest.segments.size(), 1u);
    EXPECT_TRUE(manifest.segments[0].completed);
    const auto file = (folder / manifest.segments[0].file).string();
    EXPECT_EQ(peers::MediaProbe::ofFile(file).firstStream("video").readFrames, tick + 30 - dropped);
}

TEST_F(RecorderFailureTest, AStalledDiskDropsPicturesThenStopsOnAudioAndGivesUpFinalizing) {
    auto disk = peers::scratchDiskOrSkip(peers::ScratchFilesystem::ext4, 64'000'000);
    if (!disk) return;
    const auto folder = disk->path() / "session";
    auto recorder = makeRecorder(folder, 60);
    feed(*recorder, 0, 90);
    ASSERT_TRUE(segmentListed(*recorder, folder));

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
    ASSERT_TRUE(queue.runUntil([&] { return result.has_value(); }, 20s));
    // The segment given up is reported, but what ended the recording stays its cause.
    EXPECT_EQ(messageOf(result->error(), ""), drift->message());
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
