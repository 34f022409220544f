#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <system_error>
#include <thread>
#include <vector>

#include "outputs/SegmentRecorder.hpp"
#include "peers/SyntheticProgram.hpp"
#include "peers/TemporaryFolder.hpp"
#include "platform/ManualExecutor.hpp"

namespace quelvo::testing {

// The recorder on a virtual-time media queue, fed with made-up ticks as fast as its encoder
// takes them, in a session folder of its own.
class RecorderFixture : public ::testing::Test {
  protected:
    RecorderFixture() {
        for (std::int64_t i = 0; i < pictureCount; ++i) {
            pictures.push_back(I420Frame::fromBGRA(*program.frame(i)));
        }
    }
    static SegmentRecorderSettings fastSettings() {
        SegmentRecorderSettings settings;
        settings.writer.video.preset = "ultrafast";
        return settings;
    }

    std::unique_ptr<SegmentRecorder> makeRecorder(
        const std::filesystem::path& directory, std::int64_t segmentSeconds = 60,
        std::optional<RecordingManifest::GameIdentity> game = std::nullopt,
        SegmentRecorderSettings settings = fastSettings()) {
        auto recorder = std::make_unique<SegmentRecorder>(directory, queue, segmentSeconds,
                                                          std::move(game), wallClock, settings);
        recorder->onError = [this](const QuelvoError& error) {
            reported.push_back(error.message());
        };
        return recorder;
    }

    // Appends ticks first … first + count - 1 (skipping none), each once its encoder is ready.
    void feed(SegmentRecorder& recorder, std::int64_t first, std::int64_t count) {
        for (std::int64_t tick = first; tick < first + count; ++tick) {
            waitUntilReady(recorder);
            if (HasFatalFailure()) return;
            recorder.append(pictures[std::size_t(tick % pictureCount)],
                            peers::SyntheticProgram::audio(tick), tick);
            queue.runUntilIdle();
        }
    }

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

    // Records from `first` until the recording is refused, each tick once the writer takes it;
    // the refusal, if any came within 3000 ticks. A writer that met a failing disk stays
    // unready, and the next append reports its failure.
    std::optional<QuelvoError> recordUntilRefused(SegmentRecorder& recorder, std::int64_t first) {
        for (std::int64_t tick = first; tick < first + 3000; ++tick) {
            becomesReady(recorder, std::chrono::seconds(2));
            if (auto failure = appendUntilRefused(recorder, tick, 1)) {
                queue.runUntilIdle();
                return failure;
            }
        }
        return std::nullopt;
    }

    static void waitUntilReady(const SegmentRecorder& recorder) {
        ASSERT_TRUE(becomesReady(recorder, std::chrono::seconds(20)))
            << "the encoder stopped taking pictures";
    }

    // Whether the encoder takes a picture within `limit`; a writer that failed never does again.
    static bool becomesReady(const SegmentRecorder& recorder, std::chrono::milliseconds limit) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (!recorder.readyForMoreVideo()) {
            if (std::chrono::steady_clock::now() >= end) return false;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return true;
    }

    RecordingResult stop(SegmentRecorder& recorder,
                         std::optional<QuelvoError> error = std::nullopt) {
        std::optional<RecordingResult> result;
        recorder.stop(std::move(error), [&](RecordingResult r) { result = std::move(r); });
        EXPECT_TRUE(queue.runUntil([&] { return result.has_value(); }, std::chrono::seconds(60)));
        return result.value_or(RecordingResult(std::make_exception_ptr(QuelvoError("no answer"))));
    }

    // Whether `done` comes true within 20 s, with the queue's work run meanwhile.
    bool eventually(const std::function<bool()>& done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        for (;;) {
            queue.runUntilIdle();
            if (done()) return true;
            if (std::chrono::steady_clock::now() >= end) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    // Whether the manifest on disk comes to list the open segment, once its file has a header.
    bool segmentListed(const SegmentRecorder& recorder, const std::filesystem::path& directory) {
        const std::size_t segments = recorder.manifest().segments.size();
        return eventually([&] { return manifestOnDisk(directory).segments.size() == segments; });
    }

    static RecordingManifest manifestOnDisk(const std::filesystem::path& directory) {
        std::ifstream input(directory / "manifest.json", std::ios::binary);
        std::ostringstream bytes;
        bytes << input.rdbuf();
        return RecordingManifest::decode(bytes.str());
    }

    static constexpr std::int64_t pictureCount = 30;
    ManualExecutor queue;
    ManualWallClock wallClock{
        WallTime{std::chrono::seconds(1'798'225'200)}};  // 2026-12-25T19:00:00Z
    peers::SyntheticProgram program;
    std::vector<I420FrameRef> pictures;
    peers::TemporaryFolder folder;
    const std::filesystem::path& scratch = folder.path();
    std::vector<std::string> reported;
};

}  // namespace quelvo::testing
