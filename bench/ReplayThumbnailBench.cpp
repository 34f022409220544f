// CPU cost of one replay thumbnail (open a 10-second 1280x720 recorder-style MOV, decode its
// first frame, scale it to 640x360 BGRA), beside the ffmpeg command line doing the same:
//   ffmpeg -v error -i FILE -frames:v 1 -vf scale=640:360 -pix_fmt bgra -f rawvideo -y /dev/null
// Both are measured in the same run in CPU seconds (getrusage: this process for the reader, its
// reaped children for ffmpeg); ffmpeg's figure includes starting the program, which is the cost
// a separate decoder process would add. "ratio" is reader CPU / ffmpeg CPU per thumbnail.

#include <benchmark/benchmark.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "peers/FfmpegCommand.hpp"
#include "peers/ResourceUsage.hpp"
#include "peers/TemporaryFolder.hpp"
#include "replays/ReplayThumbnail.hpp"

namespace quelvo {
namespace {

constexpr int thumbnails = 20;

std::filesystem::path recorderMovie(const peers::TemporaryFolder& folder) {
    const std::filesystem::path file = folder.path() / "Replay-1.mov";
    std::vector<std::string> arguments{"-f", "lavfi", "-i",
                                       "testsrc2=size=1280x720:rate=30:duration=10"};
    for (std::string& argument : peers::recorderVideoArguments()) arguments.push_back(argument);
    for (const char* argument : {"-movflags", "frag_keyframe+empty_moov", "-f", "mov"}) {
        arguments.push_back(argument);
    }
    arguments.push_back(file.string());
    peers::runFfmpeg(arguments);
    return file;
}

double readerSecondsPerThumbnail(const std::filesystem::path& movie) {
    const double start = peers::ResourceUsage::of(RUSAGE_SELF).cpuSeconds;
    for (int i = 0; i < thumbnails; ++i) {
        if (ReplayThumbnail::ofMovie(movie).width() != 640) throw std::runtime_error("wrong size");
    }
    return (peers::ResourceUsage::of(RUSAGE_SELF).cpuSeconds - start) / thumbnails;
}

double ffmpegSecondsPerThumbnail(const std::filesystem::path& movie) {
    const double start = peers::ResourceUsage::of(RUSAGE_CHILDREN).cpuSeconds;
    for (int i = 0; i < thumbnails; ++i) {
        peers::runFfmpeg({"-i", movie.string(), "-frames:v", "1", "-vf", "scale=640:360",
                          "-pix_fmt", "bgra", "-f", "rawvideo", "-y", "/dev/null"});
    }
    return (peers::ResourceUsage::of(RUSAGE_CHILDREN).cpuSeconds - start) / thumbnails;
}

void ThumbnailVersusFfmpeg(benchmark::State& state) {
    peers::TemporaryFolder folder;
    const std::filesystem::path movie = recorderMovie(folder);
    double reader = 0;
    double reference = 0;
    for (auto _ : state) {
        reader = readerSecondsPerThumbnail(movie);
        reference = ffmpegSecondsPerThumbnail(movie);
        state.SetIterationTime(reader * thumbnails);
    }
    state.counters["reader_cpu_ms"] = reader * 1000;
    state.counters["ffmpeg_cpu_ms"] = reference * 1000;
    state.counters["ratio"] = reader / reference;
}

BENCHMARK(ThumbnailVersusFfmpeg)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quelvo
