#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cmath>
#include <fstream>
#include <string_view>
#include <thread>

#include "base/ByteOrder.hpp"
#include "outputs/RecorderFixture.hpp"
#include "peers/ChildProcess.hpp"
#include "peers/MediaProbe.hpp"

namespace quelvo::testing {
namespace {

using namespace std::chrono_literals;

constexpr std::int64_t segmentTicks = 1800;
// The last ticks before a kill come at the frame clock's pace, so the encoder is as far behind
// as it is in a real recording; before that it is fed as fast as it takes the ticks.
constexpr std::int64_t pacedTicks = 60;

struct KillPoint {
    std::int64_t segment;  // from 0
    double secondsIn;
};

std::string PrintTo(const KillPoint& point) {
    return "segment" + std::to_string(point.segment + 1) + "_" +
           std::to_string(std::lround(point.secondsIn * 10)) + "ds";
}

class RecorderKillTest : public RecorderFixture, public ::testing::WithParamInterface<KillPoint> {
  protected:
    // Records in a child process until tick `last` has been appended and reported, kills it
    // with SIGKILL and returns the last tick it reported.
    std::int64_t recordAndKill(const std::filesystem::path& directory, std::int64_t last) {
        int reports[2];
        EXPECT_EQ(::pipe(reports), 0);
        const pid_t child = ::fork();
        EXPECT_GE(child, 0);
        if (child == 0) {
            ::close(reports[0]);
            record(directory, reports[1]);
            ::_exit(0);
        }
        ::close(reports[1]);
        std::int64_t reported = -1;
        while (reported < last &&
               ::read(reports[0], &reported, sizeof reported) == sizeof reported) {
        }
        ::kill(child, SIGKILL);
        // Ticks reported between that read and the kill count as recorded too.
        for (std::int64_t tick = 0; ::read(reports[0], &tick, sizeof tick) == sizeof tick;) {
            reported = tick;
        }
        ::close(reports[0]);
        int status = 0;
        ::waitpid(child, &status, 0);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "the recorder ended early";
        return reported;
    }

    [[noreturn]] void record(const std::filesystem::path& directory, int reports) {
        // The recorder's own encoder settings: what it holds back is what a crash loses.
        auto recorder = makeRecorder(directory, segmentTicks / 30, std::nullopt, {});
        auto next = std::chrono::steady_clock::now();
        for (std::int64_t tick = 0;; ++tick) {
            if (tick >= killTick() - pacedTicks) {
                next += 33'333'333ns;
                std::this_thread::sleep_until(next);
            } else {
                next = std::chrono::steady_clock::now();
            }
            waitUntilReady(*recorder);
            recorder->append(pictures[std::size_t(tick % pictureCount)],
                             peers::SyntheticProgram::audio(tick), tick);
            queue.runUntilIdle();
            if (::write(reports, &tick, sizeof tick) != sizeof tick) ::_exit(2);
        }
    }

    static std::int64_t killTick() {
        return GetParam().segment * segmentTicks + std::llround(GetParam().secondsIn * 30) - 1;
    }

    // The length of the file's beginning that holds only whole boxes and whole fragments (a
    // "moof" box with the "mdat" after it). A kill can cut the write of the last fragment short,
    // between pages, so the open file may end in a piece of one; everything before it must play.
    static std::uintmax_t wholeBoxesLength(const std::filesystem::path& file) {
        const std::uintmax_t size = std::filesystem::file_size(file);
        std::ifstream input(file, std::ios::binary);
        std::uintmax_t offset = 0;
        std::uintmax_t whole = 0;
        while (size - offset >= 8) {
            std::array<std::uint8_t, 16> header{};
            input.seekg(std::streamoff(offset));
            input.read(reinterpret_cast<char*>(header.data()), header.size());
            auto length = readBigEndian<std::uint64_t>(header, 0, 4);
            if (length == 1 && size - offset >= 16) {
                length = readBigEndian<std::uint64_t>(header, 8, 8);
            }
            if (length < 8 || length > size - offset) break;
            offset += length;
            if (std::string_view(reinterpret_cast<const char*>(header.data() + 4), 4) != "moof") {
                whole = offset;
            }
        }
        return whole;
    }

    // The file itself when it ends on a whole box, else a copy of its whole boxes.
    std::filesystem::path wholeBoxesOf(const std::filesystem::path& file) {
        const std::uintmax_t whole = wholeBoxesLength(file);
        if (whole == std::filesystem::file_size(file)) return file;
        const auto copy = scratch / ("whole-" + file.filename().string());
        std::filesystem::copy_file(file, copy);
        std::filesystem::resize_file(copy, whole);
        return copy;
    }

    static void expectDecodesCleanly(const std::filesystem::path& file) {
        const auto outcome = peers::ChildProcess::run(
            {"ffmpeg", "-v", "error", "-i", "file:" + file.string(), "-f", "null", "-"}, 60s);
        EXPECT_TRUE(outcome.exit.succeeded()) << file.filename() << ": " << outcome.standardError;
        EXPECT_EQ(outcome.standardError, "") << file.filename();
    }
};

TEST_P(RecorderKillTest, EverySegmentPlaysAndTheOpenOneLosesAtMostASecond) {
    const auto directory = scratch / "killed";
    const std::int64_t reported = recordAndKill(directory, killTick());
    ASSERT_GE(reported, killTick());

    const auto manifest = manifestOnDisk(directory);
    EXPECT_EQ(manifest.state, "recording");
    // The open segment is listed once its header is on disk, which a busy disk may not have
    // reached when the kill comes early in it; what the kill cost is bounded below either way.
    ASSERT_GE(manifest.segments.size(), std::size_t(GetParam().segment));
    ASSERT_LE(manifest.segments.size(), std::size_t(GetParam().segment + 1));
    long frames = 0;
    for (std::size_t index = 0; index < manifest.segments.size(); ++index) {
        const auto file = directory / manifest.segments[index].file;
        const auto playable = wholeBoxesOf(file);
        if (index != std::size_t(GetParam().segment)) {
            EXPECT_EQ(playable, file) << "a finished segment ends in a cut-off box";
        }
        const auto probe = peers::MediaProbe::ofFile(playable.string());
        EXPECT_EQ(probe.firstStream("audio").sampleRate, 48000) << file.filename();
        frames += probe.firstStream("video").readFrames;
        expectDecodesCleanly(playable);
    }
    const std::int64_t recorded = reported + 1;
    RecordProperty("lostSeconds", std::to_string(double(recorded - frames) / 30));
    EXPECT_LE(frames, recorded);
#if !defined(__SANITIZE_THREAD__)
    // What the encoder holds back at its real pace; ThreadSanitizer slows it several times over.
    EXPECT_GE(frames, recorded - 30) << "lost " << double(recorded - frames) / 30 << " s";
#endif
}

using RecorderEarlyKillTest = RecorderKillTest;

TEST_P(RecorderEarlyKillTest, EveryListedFileOpensAndNoneIsLeftEmpty) {
    const auto directory = scratch / "killed";
    ASSERT_GE(recordAndKill(directory, killTick()), killTick());

    const auto manifest = manifestOnDisk(directory);
    for (const auto& segment : manifest.segments) {
        const auto file = directory / segment.file;
        EXPECT_NO_THROW(peers::MediaProbe::ofFile(file.string())) << segment.file;
    }
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
        EXPECT_GT(entry.file_size(), 0u) << entry.path().filename();
    }
}

// Killed within the first 100 ms of the recording, before or just after its first fragment.
INSTANTIATE_TEST_SUITE_P(FirstMoment, RecorderEarlyKillTest,
                         ::testing::Values(KillPoint{0, 0.034}, KillPoint{0, 0.067},
                                           KillPoint{0, 0.1}),
                         [](const auto& info) {
                             return std::to_string(std::lround(info.param.secondsIn * 1000)) + "ms";
                         });

INSTANTIATE_TEST_SUITE_P(KillPoints, RecorderKillTest,
                         ::testing::Values(KillPoint{1, 0.5}, KillPoint{1, 2.0}, KillPoint{0, 30.0},
                                           KillPoint{0, 59.5}),
                         [](const auto& info) { return PrintTo(info.param); });

}  // namespace
}  // namespace quelvo::testing
