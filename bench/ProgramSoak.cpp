// The whole program for a long run, as on air: the test pattern and tone on slot one, the
// scoreboard and the banner, recorded and published to a local nginx at once; then the same with
// a 1080p synthetic camera on slot two as picture-in-picture. Each input runs in a process of its
// own, beside ffmpeg making the same two encodes of the same pictures with the program's own
// encoder settings at the same time (the camera's four pictures overlaid as the same inset).
// Prints, per input, CPU per program second, minor page faults per tick, resident memory after
// warm-up and at every minute, its growth per recorded segment, the render and drop counters,
// and, beside ffmpeg's, the peak (VmHWM) and the resident memory after warm-up, with the load
// average of the machine at the end of the warm-up and of the run. The goals are ffmpeg's figures
// of the same run: the program's peak and CPU at or below them. With "replays" the replay ring
// runs as on air, so that the two runs show what it costs the program. With "busy" one spinning
// process per core competes with it for as long as it runs; with "plain-priority" the program's
// threads cannot be raised above ordinary work (no RealtimeKit, no nice level), so that two busy
// runs show what the raised priority is worth. "pattern" or "camera" runs that input alone.
// Not part of CI.
//
//   ProgramSoak [seconds] [replays] [busy] [plain-priority] [pattern|camera]
//   (600 seconds of each input by default)

#include <fmt/format.h>
#include <linux/capability.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "FfmpegEncoderOptions.hpp"
#include "engine/EngineAssembly.hpp"
#include "graphics/FrameGeometry.hpp"
#include "outputs/AacEncoderFactory.hpp"
#include "outputs/H264EncoderFactory.hpp"
#include "outputs/ProgramPublisher.hpp"
#include "outputs/PublishCongestionPolicy.hpp"
#include "outputs/SegmentRecorder.hpp"
#include "peers/AbsentParts.hpp"
#include "peers/ChildProcess.hpp"
#include "peers/NginxRtmpServer.hpp"
#include "peers/ResourceUsage.hpp"
#include "peers/RunToEnd.hpp"
#include "peers/TemporaryFolder.hpp"
#include "platform/ManualExecutor.hpp"
#include "platform/SerialQueue.hpp"
#include "replays/ReplayBuffer.hpp"

namespace quelvo {
namespace {

using peers::IdleReplayBuffer;
using peers::NoClips;
using peers::NoDevices;
using peers::NoImports;
using peers::NoLocalCameras;

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A figure of /proc/PID/status ("VmHWM", "VmRSS") in MiB; nothing once the process is gone.
std::optional<double> statusMegabytes(const std::string& process, std::string_view field) {
    std::ifstream status("/proc/" + process + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with(field) && line.size() > field.size() && line[field.size()] == ':') {
            return std::stod(line.substr(field.size() + 1)) / 1024.0;
        }
    }
    return std::nullopt;
}

double ownMegabytes(std::string_view field) {
    return statusMegabytes("self", field).value_or(0.0);
}

double residentMegabytes() {
    return ownMegabytes("VmRSS");
}

// Of the resident memory, what is anonymous (heap, frames, encoders) rather than mapped files.
double anonymousMegabytes() {
    std::ifstream rollup("/proc/self/smaps_rollup");
    for (std::string line; std::getline(rollup, line);) {
        if (line.starts_with("Anonymous:")) return std::stod(line.substr(10)) / 1024.0;
    }
    return 0.0;
}

// The machine's load average over the last minute.
double loadAverage() {
    std::ifstream loadavg("/proc/loadavg");
    double load = 0;
    loadavg >> load;
    return load;
}

double hostSeconds() {
    return toSeconds(SystemMonotonicClock().now());
}

// A 1920x1080 camera at 30 frames per second with a moving picture, stamped on the host clock.
class SyntheticCamera final : public VideoCaptureDevice {
  public:
    static constexpr int width = 1920;
    static constexpr int height = 1080;
    // As many pictures as a V4L2 driver's buffer ring holds: the camera's memory, not ours.
    static constexpr int pictureCount = 4;
    static constexpr double pictureMegabytes =
        double(width) * height * 4 * pictureCount / (1024 * 1024);

    // The BGRA bytes of picture `index`, for the camera and for ffmpeg's copy of it.
    static std::vector<std::uint8_t> picture(int index) {
        std::vector<std::uint8_t> bytes(std::size_t(width) * height * 4);
        for (std::size_t p = 0; p < bytes.size(); ++p) {
            bytes[p] = std::uint8_t((p / 4 + std::size_t(index) * 64 + p % 4 * 50) % 251);
        }
        return bytes;
    }

    SyntheticCamera() {
        formats_.push_back({CapturePixelFormat::bgra, width, height, false, {{30, 30}}});
        for (int i = 0; i < pictureCount; ++i) {
            pictures_.push_back(std::make_shared<const std::vector<std::uint8_t>>(picture(i)));
        }
    }
    ~SyntheticCamera() override {
        running_ = false;
        if (thread_.joinable()) thread_.join();
    }
    const std::string& name() const override { return name_; }
    const std::vector<VideoCaptureFormat>& formats() const override { return formats_; }
    void configure(const VideoCaptureFormat&, std::optional<FrameDuration>) override {}
    bool start(VideoFrameHandler onFrame, InterruptionHandler) override {
        running_ = true;
        thread_ = std::thread([this, onFrame = std::move(onFrame)] {
            auto next = std::chrono::steady_clock::now();
            for (std::size_t n = 0; running_; ++n) {
                CapturedVideoFrame frame{CapturePixelFormat::bgra, width, height, width * 4,
                                         pictures_[n % pictures_.size()]};
                onFrame(std::move(frame), hostSeconds());
                next += std::chrono::microseconds(33'333);
                std::this_thread::sleep_until(next);
            }
        });
        return true;
    }
    bool running() const override { return running_; }

  private:
    std::string name_ = "Synthetic 1080p";
    std::vector<VideoCaptureFormat> formats_;
    std::vector<std::shared_ptr<const std::vector<std::uint8_t>>> pictures_;
    std::atomic<bool> running_ = false;
    std::thread thread_;
};

class SyntheticCameras final : public VideoCaptureDirectory {
  public:
    std::vector<CaptureDevice> devices() override { return {{"synthetic", "Synthetic 1080p"}}; }
    std::unique_ptr<VideoCaptureDevice> open(const std::string& id) override {
        return id == "synthetic" ? std::make_unique<SyntheticCamera>() : nullptr;
    }
    std::unique_ptr<DeviceWatch> watch(DeviceChangeHandler) override { return nullptr; }
};

// The real H.264 factory, noting the encoder settings the publisher asks it for.
class NotingVideoEncoders final : public VideoEncoderFactory {
  public:
    std::unique_ptr<VideoEncoderSession> make(const VideoSessionRequest& request) override {
        {
            std::lock_guard lock(mutex_);
            last_ = H264EncoderFactory::encoderSettings(request);
        }
        return factory_.make(request);
    }
    std::optional<H264EncoderSettings> last() {
        std::lock_guard lock(mutex_);
        return last_;
    }

  private:
    H264EncoderFactory factory_;
    std::mutex mutex_;
    std::optional<H264EncoderSettings> last_;
};

// The publisher as the application runs it: its own queue and the real encoders.
struct Publishing {
    SerialQueue queue{"quelvo.publish"};
    SystemMonotonicClock clock;
    NotingVideoEncoders video;
    AacEncoderFactory audio;
    std::shared_ptr<ProgramPublisher> publisher = makePublisher();

    std::shared_ptr<ProgramPublisher> makePublisher() {
        queue.runAheadOfOrdinaryWork();
        return std::make_shared<ProgramPublisher>(
            ProgramPublisher::Dependencies{queue, clock, video, audio, {}});
    }
};

// One process per core spinning until `seconds` have passed or it is stopped. Started before
// any thread, so each child is a plain copy of this one.
class BusyCores {
  public:
    explicit BusyCores(double seconds) {
        const long cores = ::sysconf(_SC_NPROCESSORS_ONLN);
        const auto deadline = std::chrono::steady_clock::now() +
                              std::chrono::milliseconds(std::int64_t(seconds * 1000));
        for (long core = 0; core < cores; ++core) {
            const pid_t child = ::fork();
            if (child == 0) {
                volatile std::uint64_t spins = 0;
                while (std::chrono::steady_clock::now() < deadline) {
                    for (int i = 0; i < 100'000; ++i) spins = spins + 1;
                }
                std::_Exit(0);
            }
            if (child > 0) children_.push_back(child);
        }
    }
    ~BusyCores() {
        for (const pid_t child : children_) ::kill(child, SIGKILL);
        for (const pid_t child : children_) ::waitpid(child, nullptr, 0);
    }
    BusyCores(const BusyCores&) = delete;
    BusyCores& operator=(const BusyCores&) = delete;
    std::size_t count() const { return children_.size(); }

  private:
    std::vector<pid_t> children_;
};

// What an ordinary user without RealtimeKit gets: no system bus to ask, no nice level below 0,
// no real-time priority, and without CAP_SYS_NICE, which every thread started later inherits.
void keepOrdinaryPriority() {
    ::setenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/quelvo-soak-bus", 1);
    for (const int resource : {RLIMIT_NICE, RLIMIT_RTPRIO}) {
        rlimit limit{};
        ::getrlimit(resource, &limit);
        limit.rlim_cur = 0;
        ::setrlimit(resource, &limit);
    }
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2]{};
    if (::syscall(SYS_capget, &header, data) != 0) return;
    data[CAP_SYS_NICE / 32].effective &= ~(1u << (CAP_SYS_NICE % 32));
    ::syscall(SYS_capset, &header, data);
}

// Blocks until the engine answers the call, however long the machine takes.
void waitFor(Task<void> call) {
    ManualExecutor caller;
    static_cast<void>(peers::runToEnd(caller, std::move(call), {}, std::chrono::hours(24)));
}

enum class SoakInput { testPattern, camera };

const char* inputName(SoakInput input) {
    return input == SoakInput::camera ? "synthetic camera" : "test pattern";
}

// The camera's pictures one after the other, as ffmpeg reads raw video.
fs::path writeCameraPictures(const fs::path& folder) {
    const fs::path file = folder / "camera.bgra";
    std::ofstream out(file, std::ios::binary);
    for (int i = 0; i < SyntheticCamera::pictureCount; ++i) {
        const std::vector<std::uint8_t> bytes = SyntheticCamera::picture(i);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    return file;
}

// ffmpeg encoding the same two outputs in real time, for `seconds`: a test picture and tone,
// and with the camera its pictures read in a ring of as many as the camera holds, scaled into
// the program's inset.
std::unique_ptr<peers::ChildProcess> startPeer(double seconds, SoakInput input,
                                               const H264EncoderSettings& published,
                                               const std::string& rtmpURL, const fs::path& folder,
                                               const fs::path& cameraPictures, const Rect& inset) {
    const std::string duration = std::to_string(seconds);
    std::vector<std::string> arguments{"ffmpeg", "-v", "error"};
    const auto add = [&](const std::vector<std::string>& options) {
        arguments.insert(arguments.end(), options.begin(), options.end());
    };
    add({"-re", "-t", duration, "-f", "lavfi", "-i", "testsrc2=size=1280x720:rate=30"});
    add({"-re", "-t", duration, "-f", "lavfi", "-i", "sine=frequency=880:sample_rate=48000"});
    std::vector<std::string> recordedVideo{"-map", "0:v"};
    std::vector<std::string> publishedVideo{"-map", "0:v"};
    if (input == SoakInput::camera) {
        const std::string size =
            fmt::format("{}x{}", SyntheticCamera::width, SyntheticCamera::height);
        add({"-re", "-t", duration, "-stream_loop", "-1", "-thread_queue_size",
             std::to_string(SyntheticCamera::pictureCount), "-f", "rawvideo", "-pixel_format",
             "bgra", "-video_size", size, "-framerate", "30", "-i", cameraPictures.string()});
        // The program's inset rectangle is y-up; ffmpeg's overlay counts from the top.
        const Rect box = FrameGeometry::topDown(inset);
        add({"-filter_complex",
             fmt::format("[2:v]scale={}:{}[inset];[0:v][inset]overlay={}:{},split=2[recorded]["
                         "published]",
                         std::lround(box.width), std::lround(box.height), std::lround(box.x),
                         std::lround(box.y))});
        recordedVideo = {"-map", "[recorded]"};
        publishedVideo = {"-map", "[published]"};
    }
    const SegmentWriterSettings recorded = SegmentRecorderSettings{}.writer;
    add(recordedVideo);
    add({"-map", "1:a"});
    add(bench::ffmpegEncoderOptions(recorded.video, recorded.audio.bitRate));
    arguments.push_back((folder / "ffmpeg.mov").string());
    add(publishedVideo);
    add({"-map", "1:a"});
    add(bench::ffmpegEncoderOptions(published, PublishCongestionPolicy::audioBitrate));
    arguments.insert(arguments.end(), {"-f", "flv", rtmpURL + "/ffmpeg"});
    return std::make_unique<peers::ChildProcess>(std::move(arguments));
}

struct Options {
    double seconds = 600.0;
    bool replays = false;
    bool busy = false;
    bool plainPriority = false;
    std::vector<SoakInput> inputs{SoakInput::testPattern, SoakInput::camera};
};

// What one input's run hands back to the parent for the table.
struct RunFigures {
    double programPeak = 0;
    double programWarm = 0;
    double ffmpegPeak = 0;
    double ffmpegWarm = 0;
    double cpu = 0;
    double ffmpegCpu = 0;
    double warmLoad = 0;
    double endLoad = 0;
    bool peerSucceeded = false;
};

std::string joined(const std::vector<std::string>& words) {
    std::string line;
    for (const std::string& word : words) line += (line.empty() ? "" : " ") + word;
    return line;
}

// The peak resident memory of the program and of its peer: the kernel's high-water mark, and
// the largest resident size seen every 20 ms, since memory handed back with madvise lowers the
// resident size without the kernel noting the mark first. The peer's resident memory after
// its warm-up is noted as the program's is.
class PeakMemory {
  public:
    static constexpr double warmUpSeconds = 5.0;

    PeakMemory() : started_(std::chrono::steady_clock::now()), thread_([this] { run(); }) {}
    ~PeakMemory() {
        running_ = false;
        thread_.join();
    }
    PeakMemory(const PeakMemory&) = delete;
    PeakMemory& operator=(const PeakMemory&) = delete;

    void watchPeer(pid_t pid) {
        std::lock_guard lock(mutex_);
        peer_ = std::to_string(pid);
        peerStart_ = std::chrono::steady_clock::now();
    }
    // Taken once the peer has ended.
    double peerPeak() {
        std::lock_guard lock(mutex_);
        return peerPeak_;
    }
    double peerWarm() {
        std::lock_guard lock(mutex_);
        return peerWarm_;
    }
    double programPeak() {
        std::lock_guard lock(mutex_);
        sampleProgram();
        return programPeak_;
    }
    // When, after the warm-up, the program's peak rose by more than 2 MB at once, and by how
    // much: "61.2 s +9.4".
    std::string programRises() {
        std::lock_guard lock(mutex_);
        return rises_;
    }

  private:
    void run() {
        while (running_) {
            {
                std::lock_guard lock(mutex_);
                sampleProgram();
                samplePeer();
            }
            std::this_thread::sleep_for(20ms);
        }
    }
    void sampleProgram() {
        const double peak = std::max({ownMegabytes("VmHWM"), ownMegabytes("VmRSS")});
        const double since =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
        if (since > warmUpSeconds && programPeak_ > 0 && peak - programPeak_ > 2.0) {
            rises_ += fmt::format("{}{:.1f} s +{:.1f}", rises_.empty() ? "" : ", ", since,
                                  peak - programPeak_);
        }
        programPeak_ = std::max(programPeak_, peak);
    }
    void samplePeer() {
        if (peer_.empty()) return;
        const std::optional<double> resident = statusMegabytes(peer_, "VmRSS");
        const std::optional<double> mark = statusMegabytes(peer_, "VmHWM");
        // A peer that has ended (or is a zombie) reports nothing.
        if (!resident || !mark) return;
        peerPeak_ = std::max({peerPeak_, *resident, *mark});
        if (peerWarm_ == 0 && std::chrono::steady_clock::now() - peerStart_ >=
                                  std::chrono::duration<double>(warmUpSeconds)) {
            peerWarm_ = *resident;
        }
    }

    std::mutex mutex_;
    std::string peer_;
    std::chrono::steady_clock::time_point peerStart_;
    double peerPeak_ = 0;
    double peerWarm_ = 0;
    double programPeak_ = 0;
    std::string rises_;
    const std::chrono::steady_clock::time_point started_;
    std::atomic<bool> running_ = true;
    std::thread thread_;
};

RunFigures soak(const Options& options, SoakInput input) {
    const double seconds = options.seconds;
    const bool replays = options.replays;
    const bool camera = input == SoakInput::camera;
    peers::NginxRtmpServer server;
    peers::TemporaryFolder root;
    // Before the program starts, so that making them adds nothing to its peak.
    const fs::path cameraPictures = camera ? writeCameraPictures(root.path()) : fs::path();
    SyntheticCameras cameras;
    NoDevices<AudioCaptureDevice> microphones;
    NoLocalCameras localCameras;
    Publishing publishing;
    auto imports = std::make_shared<NoImports>();

    EngineAssembly parts{CapturePlatform{cameras, microphones, localCameras},
                         publishing.publisher,
                         replays ? std::unique_ptr<ReplayCapture>(std::make_unique<ReplayBuffer>())
                                 : std::make_unique<IdleReplayBuffer>(),
                         [] { return std::shared_ptr<ReplayPlayback>(); },
                         imports,
                         [](std::weak_ptr<Executor>) { return std::make_unique<NoClips>(); },
                         imports,
                         [] { return std::shared_ptr<HighlightPlayback>(); }};
    auto engine = EngineAssembly::make(std::move(parts));
    std::mutex mutex;
    EngineStatus latest;
    engine->setOnStatus([&](EngineStatus status) {
        std::lock_guard lock(mutex);
        latest = std::move(status);
    });

    const double startMemory = residentMegabytes();
    engine->setAudio(0.0f, false, true, 0);
    const PictureInPicture pip{camera, PiPCorner::topRight};
    engine->setPictureInPicture(pip, CameraSlot::two);
    Scoreboard board;
    board.homeScore = 21;
    board.awayScore = 14;
    const ScoreboardPlacement placement = ScoreboardPlacement::bottomLeft;
    engine->setScoreboard({board, placement, {}, 1});
    BroadcastBanner banner;
    banner.visible = true;
    banner.line1 = "Soak run";
    engine->setBanner(banner);
    engine->start({.video = "",
                   .audio = "",
                   .videoMode = VideoInputMode::automatic,
                   .ambient = "",
                   .secondaryVideo = camera ? "synthetic" : "",
                   .secondaryMode = VideoInputMode::automatic,
                   .thirdVideo = "",
                   .thirdMode = VideoInputMode::automatic});
    engine->startRecording(root.path());
    publishing.publisher->start(PublishTarget{server.rtmpURL(), Secret("soak")});

    // Memory is judged from the end of the warm-up: encoders and pools are full by then.
    PeakMemory peak;
    std::this_thread::sleep_for(std::chrono::duration<double>(PeakMemory::warmUpSeconds));
    const std::optional<H264EncoderSettings> published = publishing.video.last();
    if (!published) {
        std::printf("the publisher opened no encoder during the warm-up\n");
        return {};
    }
    // The peer runs beside the program, from the end of the warm-up for as long.
    const double peerCpuBefore = peers::ResourceUsage::of(RUSAGE_CHILDREN).cpuSeconds;
    const Rect inset =
        pip.rect(board.enabled, placement, board.resolvedStyle(), board.sportPreferenceKey());
    // ffmpeg gets the pages it gets on its own, not the small ones the program's encoders keep
    // to, which a process started meanwhile inherits.
    const int smallPages = ::prctl(PR_GET_THP_DISABLE, 0, 0, 0, 0);
    ::prctl(PR_SET_THP_DISABLE, 0, 0, 0, 0);
    const auto peer =
        startPeer(seconds, input, *published, server.rtmpURL(), root.path(), cameraPictures, inset);
    ::prctl(PR_SET_THP_DISABLE, smallPages == 1 ? 1 : 0, 0, 0, 0);
    peak.watchPeer(peer->pid());
    RunFigures figures;
    figures.programWarm = residentMegabytes();
    figures.warmLoad = loadAverage();
    const double warmAnonymous = anonymousMegabytes();
    const double cpuBefore = peers::ResourceUsage::of(RUSAGE_SELF).cpuSeconds;
    const long faultsBefore = peers::ResourceUsage::of(RUSAGE_SELF).minorFaults;
    const double began = hostSeconds();
    std::vector<double> minuteMemory;
    for (int second = 1; second <= int(std::ceil(seconds)); ++second) {
        std::this_thread::sleep_for(
            std::chrono::duration<double>(std::min(1.0, seconds - (second - 1))));
        if (second % 60 == 0) {
            minuteMemory.push_back(residentMegabytes());
            // Written as it goes, so that a run cut short still leaves its figures.
            std::fprintf(stderr, "%s, minute %zu: %.1f MB resident\n", inputName(input),
                         minuteMemory.size(), minuteMemory.back());
        }
    }
    const double cpu = peers::ResourceUsage::of(RUSAGE_SELF).cpuSeconds - cpuBefore;
    const long faults = peers::ResourceUsage::of(RUSAGE_SELF).minorFaults - faultsBefore;
    const double programSeconds = hostSeconds() - began;
    const double endMemory = residentMegabytes();
    figures.endLoad = loadAverage();
    bool pipOnAir = false;
    {
        std::lock_guard lock(mutex);
        pipOnAir = latest.pipOnAir;
    }
    waitFor(engine->stopRecording());
    waitFor(engine->stop());
    // The whole run's peak, the stop of the recording and of the encoders included.
    figures.programPeak = peak.programPeak();
    EngineStatus status;
    {
        std::lock_guard lock(mutex);
        status = latest;
    }

    // Beside busy processes it falls behind real time; its CPU counts the same when it is done.
    const std::optional<peers::ChildExit> peerExit =
        peer->waitFor(std::chrono::milliseconds(std::int64_t(seconds * 2000)) + 60s);
    // The program's own figures stand even when the peer failed.
    figures.peerSucceeded = peerExit && peerExit->succeeded();
    if (!figures.peerSucceeded) std::printf("ffmpeg failed: %s\n", peer->standardError().c_str());
    // Reaped, so that its CPU counts; only the peer is reaped in between: nginx goes after.
    peer->stop();
    figures.ffmpegPeak = peak.peerPeak();
    figures.ffmpegWarm = peak.peerWarm();
    const double ffmpeg = peers::ResourceUsage::of(RUSAGE_CHILDREN).cpuSeconds - peerCpuBefore;
    figures.cpu = cpu / programSeconds;
    figures.ffmpegCpu = ffmpeg / seconds;
    const double segments = programSeconds / 60.0;
    std::string minutes;
    for (const double megabytes : minuteMemory) minutes += fmt::format(" {:.1f}", megabytes);
    std::printf("input                    %s\n", inputName(input));
    std::printf("replay ring              %s\n", replays ? "on" : "off");
    std::printf("busy processes           %s\n", options.busy ? "one per core" : "none");
    std::printf("program's priority       %s\n",
                options.plainPriority ? "kept ordinary" : "raised where allowed");
    std::printf("program seconds          %.1f\n", programSeconds);
    std::printf("CPU per program second   %.3f cores (goal: at or below ffmpeg's %.3f)\n",
                figures.cpu, figures.ffmpegCpu);
    std::printf("minor page faults        %.1f per tick (goal < 20)\n",
                double(faults) / (programSeconds * 30.0));
    std::printf(
        "resident memory          %.1f MB before start, %.1f MB after warm-up, %.1f MB at end\n",
        startMemory, figures.programWarm, endMemory);
    std::printf("peak memory (VmHWM)      %.1f MB (goal: at or below ffmpeg's %.1f MB)\n",
                figures.programPeak, figures.ffmpegPeak);
    std::printf("peak rose after warm-up  %s\n", peak.programRises().c_str());
    std::printf(
        "after warm-up            %.1f MB anonymous, of which the synthetic camera's "
        "pictures %.1f MB\n",
        warmAnonymous, camera ? SyntheticCamera::pictureMegabytes : 0.0);
    std::printf("memory growth            %.1f MB per 60 s segment\n",
                segments > 0 ? (endMemory - figures.programWarm) / segments : 0.0);
    std::printf("resident at each minute  %s MB\n", minutes.c_str());
    if (minuteMemory.size() > 10) {
        std::printf("growth after minute 10   %.1f MB over %zu minutes\n",
                    minuteMemory.back() - minuteMemory[9], minuteMemory.size() - 10);
    }
    std::printf("picture-in-picture       %s\n", pipOnAir ? "on air" : "not on air");
    std::printf("overBudgetFrames         %lld\n",
                static_cast<long long>(status.renderTiming.overBudgetFrames));
    std::printf("recoveredTicks           %lld\n", static_cast<long long>(status.recoveredTicks));
    std::printf("dropped frames           %lld\n", static_cast<long long>(status.droppedFrames));
    std::printf("mailbox drops            %lld\n",
                static_cast<long long>(publishing.publisher->dropped()));
    if (figures.peerSucceeded) {
        std::printf("ffmpeg, same two encodes %.3f cores at the same time; ratio %.2f\n",
                    figures.ffmpegCpu,
                    figures.ffmpegCpu > 0 ? figures.cpu / figures.ffmpegCpu : 0.0);
    } else {
        std::printf("ffmpeg, same two encodes failed: no figure\n");
    }
    std::printf("load average (1 min)     %.1f after warm-up, %.1f at end, on %ld cores\n",
                figures.warmLoad, figures.endLoad, ::sysconf(_SC_NPROCESSORS_ONLN));
    std::printf("ffmpeg's command         %s\n", joined(peer->arguments()).c_str());
    if (status.lastError) std::printf("last error               %s\n", status.lastError->c_str());
    std::printf("\n");
    return figures;
}

// Each input in a child of its own, so that each peak is the program's alone for that input.
std::optional<RunFigures> soakInChild(const Options& options, SoakInput input) {
    int figures[2];
    if (::pipe(figures) != 0) return std::nullopt;
    std::fflush(stdout);
    const pid_t child = ::fork();
    if (child < 0) return std::nullopt;
    if (child == 0) {
        ::close(figures[0]);
        const RunFigures run = soak(options, input);
        const bool sent = ::write(figures[1], &run, sizeof run) == ssize_t(sizeof run);
        std::fflush(stdout);
        std::fflush(stderr);
        // Past the parent's objects (the busy processes) without destroying them.
        std::_Exit(sent && run.peerSucceeded ? 0 : 1);
    }
    ::close(figures[1]);
    RunFigures run;
    const bool received = ::read(figures[0], &run, sizeof run) == ssize_t(sizeof run);
    ::close(figures[0]);
    ::waitpid(child, nullptr, 0);
    if (!received) return std::nullopt;
    return run;
}

}  // namespace
}  // namespace quelvo

int main(int argc, char** argv) {
    using quelvo::SoakInput;
    quelvo::Options options;
    if (argc > 1) options.seconds = std::atof(argv[1]);
    for (int index = 2; index < argc; ++index) {
        const std::string word = argv[index];
        options.replays = options.replays || word == "replays";
        options.busy = options.busy || word == "busy";
        options.plainPriority = options.plainPriority || word == "plain-priority";
        if (word == "pattern") options.inputs = {SoakInput::testPattern};
        if (word == "camera") options.inputs = {SoakInput::camera};
    }
    if (options.plainPriority) quelvo::keepOrdinaryPriority();
    // Before any thread: every input's warm-up, run, and a margin for its stop.
    std::optional<quelvo::BusyCores> busy;
    if (options.busy) busy.emplace(double(options.inputs.size()) * (options.seconds + 30.0));
    bool succeeded = true;
    std::string table;
    for (const SoakInput input : options.inputs) {
        const std::optional<quelvo::RunFigures> run = quelvo::soakInChild(options, input);
        succeeded = succeeded && run && run->peerSucceeded;
        if (!run) {
            table += fmt::format("{:<17} no figures: the run failed\n", quelvo::inputName(input));
            continue;
        }
        table += fmt::format(
            "{:<17} {:>8.1f} {:>8.1f} {:>8.1f} {:>8.1f}   {:>6.3f} {:>6.3f}   {:>5.1f} {:>5.1f}  "
            "{}\n",
            quelvo::inputName(input), run->programPeak, run->ffmpegPeak, run->programWarm,
            run->ffmpegWarm, run->cpu, run->ffmpegCpu, run->warmLoad, run->endLoad,
            run->programPeak <= run->ffmpegPeak ? "at or below" : "above");
    }
    std::printf(
        "memory in MB: peak (VmHWM) and resident after warm-up; CPU in cores; load average "
        "over 1 min after warm-up and at end; goal: the program's peak at or below "
        "ffmpeg's\n");
    std::printf("%-17s %8s %8s %8s %8s   %6s %6s   %5s %5s  %s\n", "input", "peak", "ffmpeg",
                "warm", "ffmpeg", "cpu", "ffmpeg", "load", "load", "peak against ffmpeg's");
    std::printf("%s", table.c_str());
    return succeeded ? 0 : 1;
}
