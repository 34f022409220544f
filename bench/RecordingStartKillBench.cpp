// What a SIGKILL leaves of a recording in its first second: a recorder in a child process, fed
// at the frame clock's pace from its start, is killed 0, 50, … 950 ms after it was asked to
// start; then every file the manifest on disk lists is opened with ffprobe. Beside it, the same
// kills at the same points after the change to its second segment. Per set of 20 runs: files
// listed, files that open, their readable video frames, empty files left in the folder, movie
// files made but not (yet) listed, runs whose manifest was unreadable, and runs killed before
// any manifest was written.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "outputs/RecordingManifest.hpp"
#include "outputs/SegmentRecorder.hpp"
#include "peers/MediaProbe.hpp"
#include "peers/SyntheticProgram.hpp"
#include "peers/TemporaryFolder.hpp"
#include "platform/ManualExecutor.hpp"

namespace quelvo {
namespace {

using namespace std::chrono_literals;

constexpr std::int64_t segmentSeconds = 2;
constexpr std::int64_t changeTick = segmentSeconds * 30;
constexpr int killPoints = 20;
constexpr auto killSpacing = 50ms;

enum class From { start, segmentChange };

struct Tally {
    std::int64_t listed = 0;
    std::int64_t opening = 0;
    std::int64_t frames = 0;
    std::int64_t empty = 0;
    std::int64_t unlisted = 0;
    std::int64_t unreadableManifests = 0;
    std::int64_t withoutManifest = 0;
};

void report(int pipe, std::int64_t tick) {
    if (::write(pipe, &tick, sizeof tick) != sizeof tick) ::_exit(2);
}

// Reports -1 right before it asks for the recording, then every tick once appended, at 30 Hz
// as the engine's frame clock would; a picture the recorder cannot take is dropped as there.
[[noreturn]] void recordUntilKilled(const std::filesystem::path& folder, int reports) {
    peers::SyntheticProgram program;
    std::vector<I420FrameRef> pictures;
    for (std::int64_t i = 0; i < 30; ++i)
        pictures.push_back(I420Frame::fromBGRA(*program.frame(i)));
    ManualExecutor queue;
    ManualWallClock clock{WallTime{std::chrono::seconds(1'798'225'200)}};
    report(reports, -1);
    SegmentRecorder recorder(folder, queue, segmentSeconds, std::nullopt, clock);
    auto next = std::chrono::steady_clock::now();
    for (std::int64_t tick = 0;; ++tick) {
        recorder.append(pictures[std::size_t(tick % 30)], peers::SyntheticProgram::audio(tick),
                        tick);
        queue.runUntilIdle();
        report(reports, tick);
        next += 33'333'333ns;
        std::this_thread::sleep_until(next);
    }
}

// Starts the child, waits for the moment the kill is measured from, and kills it `after` then.
void recordAndKill(const std::filesystem::path& folder, From from,
                   std::chrono::milliseconds after) {
    int reports[2];
    if (::pipe(reports) != 0) throw std::runtime_error("no pipe");
    const pid_t child = ::fork();
    if (child < 0) throw std::runtime_error("no child");
    if (child == 0) {
        ::close(reports[0]);
        recordUntilKilled(folder, reports[1]);
    }
    ::close(reports[1]);
    const std::int64_t moment = from == From::start ? -1 : changeTick;
    std::int64_t tick = -2;
    while (tick < moment && ::read(reports[0], &tick, sizeof tick) == sizeof tick) {
    }
    std::this_thread::sleep_until(std::chrono::steady_clock::now() + after);
    ::kill(child, SIGKILL);
    ::close(reports[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFSIGNALED(status)) throw std::runtime_error("the recorder ended before the kill");
}

void inspect(const std::filesystem::path& folder, Tally& tally) {
    if (!std::filesystem::exists(folder)) {
        ++tally.withoutManifest;
        return;
    }
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.is_regular_file() && entry.file_size() == 0) ++tally.empty;
    }
    std::ifstream input(folder / "manifest.json", std::ios::binary);
    if (!input) {
        ++tally.withoutManifest;
        return;
    }
    std::ostringstream bytes;
    bytes << input.rdbuf();
    std::vector<RecordingManifest::Segment> segments;
    try {
        segments = RecordingManifest::decode(bytes.str()).segments;
    } catch (const std::exception&) {
        ++tally.unreadableManifests;
        return;
    }
    std::int64_t movies = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() == ".mov") ++movies;
    }
    tally.unlisted += movies - std::int64_t(segments.size());
    for (const auto& segment : segments) {
        ++tally.listed;
        try {
            const auto probe = peers::MediaProbe::ofFile((folder / segment.file).string());
            ++tally.opening;
            tally.frames += probe.firstStream("video").readFrames;
        } catch (const std::exception&) {
        }
    }
}

void killedEarly(benchmark::State& state, From from) {
    Tally tally;
    for (auto _ : state) {
        peers::TemporaryFolder scratch;
        for (int point = 0; point < killPoints; ++point) {
            const auto folder = scratch.path() / ("run-" + std::to_string(point));
            recordAndKill(folder, from, point * killSpacing);
            inspect(folder, tally);
        }
    }
    state.counters["filesListed"] = double(tally.listed);
    state.counters["filesOpening"] = double(tally.opening);
    state.counters["framesReadable"] = double(tally.frames);
    state.counters["emptyFiles"] = double(tally.empty);
    state.counters["moviesNotListed"] = double(tally.unlisted);
    state.counters["unreadableManifests"] = double(tally.unreadableManifests);
    state.counters["runsWithoutManifest"] = double(tally.withoutManifest);
}

void BM_KilledInTheFirstSecond(benchmark::State& state) {
    killedEarly(state, From::start);
}
void BM_KilledAfterASegmentChange(benchmark::State& state) {
    killedEarly(state, From::segmentChange);
}

BENCHMARK(BM_KilledInTheFirstSecond)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_KilledAfterASegmentChange)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
}  // namespace quelvo
