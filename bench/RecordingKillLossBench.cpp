// What a SIGKILL loses of a running recording at any moment of its fragments. The recorder runs
// in a child process fed the program's ticks at the frame clock's pace, and is killed at moments
// 0.05 s apart across two whole fragments: a few seconds into its first segment, and again
// around a change of segment (4-second segments here). The loss is the program handed to it by
// the kill less what its listed files play back: for each, the end of the last picture and of
// the last sound that decode, the earlier of the two. Beside it, at the same moments and at the
// same time, ffmpeg records the same pictures (over a pipe, at the same pace) and a tone with the
// recorder's encoder settings into one fragmented MOV with fragments as long, and is killed the
// same way. Prints each moment's two losses, then per set the worst and the median of each, the
// files left empty or undecodable, and the movies the manifest does not list. Goal: a worst loss
// of at most 0.6 s, and no file empty or undecodable. Not part of CI.
//
//   RecordingKillLossBench [seconds before the first kill]   (3 by default)

#include <fcntl.h>
#include <fmt/format.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "FfmpegEncoderOptions.hpp"
#include "outputs/RecordingManifest.hpp"
#include "outputs/SegmentRecorder.hpp"
#include "outputs/encoding/FragmentedMovWriter.hpp"
#include "peers/ChildProcess.hpp"
#include "peers/SyntheticProgram.hpp"
#include "peers/TemporaryFolder.hpp"
#include "platform/ManualExecutor.hpp"

extern char** environ;

namespace quelvo {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr double killSpacing = 0.05;
constexpr double goalSeconds = 0.6;
constexpr std::int64_t fps = 30;
constexpr const char* recordFlag = "--record-until-killed";
constexpr std::int64_t changingSegmentSeconds = 4;

// The pictures both recorders are fed, one second of them over and over.
std::vector<I420FrameRef> programPictures() {
    peers::SyntheticProgram program;
    std::vector<I420FrameRef> pictures;
    for (std::int64_t i = 0; i < fps; ++i)
        pictures.push_back(I420Frame::fromBGRA(*program.frame(i)));
    return pictures;
}

// The child: reports each tick on standard output once the recorder took it, at 30 Hz as the
// engine's frame clock would; a picture the recorder cannot take is dropped as there.
[[noreturn]] void recordUntilKilled(const fs::path& folder, std::int64_t segmentSeconds) {
    const std::vector<I420FrameRef> pictures = programPictures();
    ManualExecutor queue;
    ManualWallClock clock{WallTime{std::chrono::seconds(1'798'225'200)}};
    SegmentRecorder recorder(folder, queue, segmentSeconds, std::nullopt, clock);
    auto next = Clock::now();
    for (std::int64_t tick = 0;; ++tick) {
        recorder.append(pictures[std::size_t(tick % fps)], peers::SyntheticProgram::audio(tick),
                        tick);
        queue.runUntilIdle();
        if (::write(STDOUT_FILENO, &tick, sizeof tick) != sizeof tick) ::_exit(2);
        next += std::chrono::nanoseconds(1'000'000'000 / fps);
        std::this_thread::sleep_until(next);
    }
}

// A child started from an argument vector with its standard input or output on a pipe of ours.
struct Spawned {
    pid_t pid = -1;
    int pipe = -1;
};

Spawned spawn(const std::vector<std::string>& arguments, int childEnd) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) throw std::runtime_error("no pipe");
    const int ours = childEnd == STDIN_FILENO ? ends[1] : ends[0];
    const int theirs = childEnd == STDIN_FILENO ? ends[0] : ends[1];
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, theirs, childEnd);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int status = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(theirs);
    if (status != 0) {
        ::close(ours);
        throw std::runtime_error("could not start " + arguments[0]);
    }
    return {pid, ours};
}

void killAndReap(const Spawned& child) {
    ::kill(child.pid, SIGKILL);
    ::waitpid(child.pid, nullptr, 0);
}

// How much program a recorder was handed by the moment it was killed, and the files it left.
struct Killed {
    std::vector<fs::path> files;
    double handedSeconds = 0;
    // Movies left in the folder that the manifest does not list.
    int unlisted = 0;
};

// The segment files the manifest on disk lists, in order, and how many movies it leaves out.
std::pair<std::vector<fs::path>, int> recordedFiles(const fs::path& folder) {
    std::vector<fs::path> files;
    std::ifstream input(folder / "manifest.json", std::ios::binary);
    std::ostringstream bytes;
    bytes << input.rdbuf();
    try {
        for (const auto& segment : RecordingManifest::decode(bytes.str()).segments) {
            files.push_back(folder / segment.file);
        }
    } catch (const std::exception&) {
    }
    int movies = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().extension() == ".mov") ++movies;
    }
    return {files, movies - int(files.size())};
}

Killed killOurs(const fs::path& folder, std::int64_t segmentSeconds, double moment) {
    const Spawned child = spawn({fs::read_symlink("/proc/self/exe").string(), recordFlag,
                                 folder.string(), std::to_string(segmentSeconds)},
                                STDOUT_FILENO);
    std::int64_t tick = -1;
    const auto readTick = [&] {
        std::int64_t next = 0;
        if (::read(child.pipe, &next, sizeof next) != sizeof next) return false;
        tick = next;
        return true;
    };
    if (!readTick()) {
        killAndReap(child);
        throw std::runtime_error("the recorder ended before its first tick");
    }
    const auto killAt = Clock::now() + std::chrono::duration<double>(moment);
    while (Clock::now() < killAt) {
        pollfd ready{child.pipe, POLLIN, 0};
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(killAt - Clock::now());
        if (::poll(&ready, 1, int(std::max<std::int64_t>(0, left.count()))) > 0 && !readTick()) {
            break;
        }
    }
    killAndReap(child);
    // Every tick reported before the kill was taken by then.
    while (readTick()) {
    }
    ::close(child.pipe);
    auto [files, unlisted] = recordedFiles(folder);
    return {std::move(files), double(tick + 1) / fps, unlisted};
}

bool writeAll(int descriptor, const std::uint8_t* bytes, std::size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(descriptor, bytes, size);
        if (written <= 0) return false;
        bytes += written;
        size -= std::size_t(written);
    }
    return true;
}

std::vector<std::string> ffmpegArguments(const fs::path& file) {
    const SegmentWriterSettings settings = SegmentRecorderSettings{}.writer;
    std::vector<std::string> arguments{
        "ffmpeg",
        "-v",
        "error",
        "-f",
        "rawvideo",
        "-pixel_format",
        "yuv420p",
        "-video_size",
        fmt::format("{}x{}", settings.video.width, settings.video.height),
        "-framerate",
        std::to_string(fps),
        "-i",
        "pipe:0",
        "-f",
        "lavfi",
        "-i",
        fmt::format("sine=frequency=440:sample_rate={}", settings.audio.sampleRate),
        "-map",
        "0:v",
        "-map",
        "1:a"};
    const std::vector<std::string> encoders =
        bench::ffmpegEncoderOptions(settings.video, settings.audio.bitRate);
    arguments.insert(arguments.end(), encoders.begin(), encoders.end());
    const auto fragmentMicroseconds =
        std::llround(FragmentedMovWriter::fragmentSeconds * 1'000'000);
    arguments.insert(arguments.end(),
                     {"-movflags", "empty_moov+delay_moov", "-frag_duration",
                      std::to_string(fragmentMicroseconds), "-f", "mov", file.string()});
    return arguments;
}

Killed killFfmpeg(const fs::path& folder, double moment,
                  const std::vector<I420FrameRef>& pictures) {
    const fs::path file = folder / "ffmpeg.mov";
    const Spawned child = spawn(ffmpegArguments(file), STDIN_FILENO);
    std::atomic<std::int64_t> fed = 0;
    std::atomic<bool> started = false;
    std::thread feeder([&] {
        auto next = Clock::now();
        for (std::int64_t tick = 0;; ++tick) {
            const I420Frame& picture = *pictures[std::size_t(tick % fps)];
            for (const auto plane : {picture.y(), picture.u(), picture.v()}) {
                if (!writeAll(child.pipe, plane.data(), plane.size())) return;
            }
            // Paced from the moment ffmpeg took the first picture, as the recorder's first tick.
            if (tick == 0) {
                next = Clock::now();
                started = true;
                started.notify_all();
            }
            fed = tick + 1;
            next += std::chrono::nanoseconds(1'000'000'000 / fps);
            std::this_thread::sleep_until(next);
        }
    });
    started.wait(false);
    std::this_thread::sleep_for(std::chrono::duration<double>(moment));
    const std::int64_t handed = fed.load();
    killAndReap(child);
    ::close(child.pipe);
    feeder.join();
    return {{file}, double(handed) / fps, 0};
}

// What a file plays back: the end of its last decoded picture and of its last decoded sound,
// the earlier of the two; nothing when it is missing, empty or yields no picture.
std::optional<double> playableSeconds(const fs::path& file) {
    std::error_code missing;
    if (fs::file_size(file, missing) == 0 || missing) return std::nullopt;
    const peers::ChildOutcome probe =
        peers::ChildProcess::run({"ffprobe", "-v", "error", "-show_entries",
                                  "frame=media_type,best_effort_timestamp_time,pkt_duration_time",
                                  "-of", "csv=p=0", file.string()},
                                 std::chrono::seconds(60));
    double videoEnd = 0;
    double audioEnd = 0;
    std::istringstream lines(probe.standardOutput);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::string type, time, duration;
        std::getline(fields, type, ',');
        std::getline(fields, time, ',');
        std::getline(fields, duration, ',');
        if (time.empty() || duration.empty() || time == "N/A" || duration == "N/A") continue;
        const double end = std::stod(time) + std::stod(duration);
        if (type == "video") videoEnd = std::max(videoEnd, end);
        if (type == "audio") audioEnd = std::max(audioEnd, end);
    }
    if (videoEnd <= 0) return std::nullopt;
    return std::min(videoEnd, audioEnd);
}

struct Losses {
    std::vector<double> seconds;
    int emptyOrUndecodable = 0;
    int unlisted = 0;

    // The loss at this kill, or nothing when a file it left does not play.
    std::optional<double> add(const Killed& killed) {
        unlisted += killed.unlisted;
        double playable = 0;
        for (const fs::path& file : killed.files) {
            const std::optional<double> seconds = playableSeconds(file);
            if (!seconds) {
                ++emptyOrUndecodable;
                return std::nullopt;
            }
            playable += *seconds;
        }
        seconds.push_back(std::max(0.0, killed.handedSeconds - playable));
        return seconds.back();
    }
    double worst() const {
        return seconds.empty() ? 0.0 : *std::max_element(seconds.begin(), seconds.end());
    }
    double median() const {
        if (seconds.empty()) return 0.0;
        std::vector<double> sorted = seconds;
        std::sort(sorted.begin(), sorted.end());
        return sorted[sorted.size() / 2];
    }
    bool met() const { return worst() <= goalSeconds && emptyOrUndecodable == 0 && unlisted == 0; }
};

std::string shown(const std::optional<double>& loss) {
    return loss ? fmt::format("{:.3f}", *loss) : "unplayable";
}

// One set of kills: moments `killSpacing` apart across two whole fragments from `firstKill`.
struct KillSet {
    const char* name;
    std::int64_t segmentSeconds;
    double firstKill;
};

bool runSet(const KillSet& set, const std::vector<I420FrameRef>& pictures,
            const fs::path& scratch) {
    const int moments =
        int(std::ceil(2 * FragmentedMovWriter::fragmentSeconds / killSpacing - 1e-9));
    Losses ours;
    Losses ffmpeg;
    std::printf("%s: %lld-second segments, kills every %.2f s from %.2f s into the recording\n",
                set.name, static_cast<long long>(set.segmentSeconds), killSpacing, set.firstKill);
    std::printf("%-8s %-12s %-12s\n", "kill at", "recorder", "ffmpeg");
    for (int index = 0; index < moments; ++index) {
        const double moment = set.firstKill + index * killSpacing;
        const fs::path ourFolder =
            scratch / fmt::format("recorder-{}-{}", set.segmentSeconds, index);
        const fs::path peerFolder =
            scratch / fmt::format("ffmpeg-{}-{}", set.segmentSeconds, index);
        fs::create_directories(peerFolder);
        // Both at once, so that both meet the same machine.
        Killed peerKilled;
        std::thread peer([&] { peerKilled = killFfmpeg(peerFolder, moment, pictures); });
        const Killed ourKilled = killOurs(ourFolder, set.segmentSeconds, moment);
        peer.join();
        const std::optional<double> ourLoss = ours.add(ourKilled);
        const std::optional<double> peerLoss = ffmpeg.add(peerKilled);
        std::printf("%-8.2f %-12s %-12s\n", moment, shown(ourLoss).c_str(),
                    shown(peerLoss).c_str());
        std::fflush(stdout);
    }
    std::printf("worst loss               %.3f s, ffmpeg's %.3f s (goal: at most %.1f s)\n",
                ours.worst(), ffmpeg.worst(), goalSeconds);
    std::printf("median loss              %.3f s, ffmpeg's %.3f s\n", ours.median(),
                ffmpeg.median());
    std::printf("empty or undecodable     %d, ffmpeg's %d (goal: none)\n", ours.emptyOrUndecodable,
                ffmpeg.emptyOrUndecodable);
    std::printf("movies not in manifest   %d\n\n", ours.unlisted);
    return ours.met();
}

int run(double firstKill) {
    const std::vector<I420FrameRef> pictures = programPictures();
    peers::TemporaryFolder scratch;
    const double fragment = FragmentedMovWriter::fragmentSeconds;
    std::printf("fragments of %.3f s\n\n", fragment);
    const KillSet sets[] = {
        {"within a segment", 60, firstKill},
        {"across a segment change", changingSegmentSeconds,
         double(changingSegmentSeconds) - fragment},
    };
    bool met = true;
    for (const KillSet& set : sets) met = runSet(set, pictures, scratch.path()) && met;
    double load = 0;
    std::ifstream("/proc/loadavg") >> load;
    std::printf("load average (1 min)     %.1f at end, on %ld cores\n", load,
                ::sysconf(_SC_NPROCESSORS_ONLN));
    std::printf("ffmpeg's command         ");
    for (const std::string& word : ffmpegArguments("ffmpeg.mov")) std::printf("%s ", word.c_str());
    std::printf("\n");
    return met ? 0 : 1;
}

}  // namespace
}  // namespace quelvo

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == quelvo::recordFlag) {
        quelvo::recordUntilKilled(argv[2], std::atoll(argv[3]));
    }
    // A pipe whose reader was killed fails the write instead of ending us.
    ::signal(SIGPIPE, SIG_IGN);
    return quelvo::run(argc > 1 ? std::atof(argv[1]) : 3.0);
}
