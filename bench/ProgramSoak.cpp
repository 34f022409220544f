// The whole program for a long run, as on air: the test pattern and tone on slot one, a
// 1080p synthetic camera on slot two as picture-in-picture, the scoreboard and the banner,
// recorded and published to a local nginx at once. Prints CPU per program second, minor page
// faults per tick, resident memory after warm-up, at every minute and its growth per recorded
// segment, the render and drop counters, and the CPU of ffmpeg making the same two encodes of a
// test picture with the program's own encoder settings, at the same time. With "replays" the
// replay ring runs as on air, so that the two runs show what it costs the program. With "busy"
// one spinning process per core competes with it for as long as it runs; with "plain-priority"
// the program's threads cannot be raised above ordinary work (no RealtimeKit, no nice level),
// so that two busy runs show what the raised priority is worth. Not part of CI.
//
//   ProgramSoak [seconds] [replays] [busy] [plain-priority]   (600 seconds by default)

#include <fmt/format.h>
#include <linux/capability.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <future>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/EngineAssembly.hpp"
#include "outputs/AacEncoderFactory.hpp"
#include "outputs/H264EncoderFactory.hpp"
#include "outputs/ProgramPublisher.hpp"
#include "outputs/PublishCongestionPolicy.hpp"
#include "outputs/SegmentRecorder.hpp"
#include "peers/AbsentParts.hpp"
#include "peers/ChildProcess.hpp"
#include "peers/NginxRtmpServer.hpp"
#include "peers/ResourceUsage.hpp"
#include "peers/TemporaryFolder.hpp"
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

double residentMegabytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return double(resident) * double(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// Of the resident memory, what is anonymous (heap, frames, encoders) rather than mapped files.
double anonymousMegabytes() {
    std::ifstream rollup("/proc/self/smaps_rollup");
    for (std::string line; std::getline(rollup, line);) {
        if (line.starts_with("Anonymous:")) return std::stod(line.substr(10)) / 1024.0;
    }
    return 0.0;
}

double hostSeconds() {
    return toSeconds(SystemMonotonicClock().now());
}

// A 1920x1080 camera at 30 frames per second with a moving picture, stamped on the host clock.
class SyntheticCamera final : public VideoCaptureDevice {
  public:
    // As many pictures as a V4L2 driver's buffer ring holds: the camera's memory, not ours.
    static constexpr int pictureCount = 4;
    static constexpr double pictureMegabytes = 1920.0 * 1080 * 4 * pictureCount / (1024 * 1024);

    SyntheticCamera() {
        formats_.push_back({CapturePixelFormat::bgra, 1920, 1080, false, {{30, 30}}});
        for (int i = 0; i < pictureCount; ++i) {
            auto bytes = std::make_shared<std::vector<std::uint8_t>>(std::size_t(1920) * 1080 * 4);
            for (std::size_t p = 0; p < bytes->size(); ++p) {
                (*bytes)[p] = std::uint8_t((p / 4 + std::size_t(i) * 64 + p % 4 * 50) % 251);
            }
            pictures_.push_back(std::move(bytes));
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
                CapturedVideoFrame frame{CapturePixelFormat::bgra, 1920, 1080, 1920 * 4,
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

void waitFor(const std::function<void(std::function<void()>)>& operation) {
    auto done = std::make_shared<std::promise<void>>();
    operation([done] { done->set_value(); });
    done->get_future().wait();
}

// ffmpeg's options for one output encoded as the program's x264 and AAC encoders are set up.
std::vector<std::string> outputOptions(const H264EncoderSettings& video,
                                       std::int64_t audioBitRate) {
    std::vector<std::string> options{"-map",       "0:v",
                                     "-map",       "1:a",
                                     "-c:v",       "libx264",
                                     "-preset",    video.preset,
                                     "-threads",   std::to_string(video.threads),
                                     "-profile:v", profileName(video.profile),
                                     "-b:v",       std::to_string(video.bitRate),
                                     "-g",         std::to_string(video.keyFrameInterval)};
    if (video.delay == H264Delay::none) {
        options.insert(options.end(), {"-tune", "zerolatency"});
    } else {
        options.insert(options.end(),
                       {"-x264-params",
                        "rc-lookahead=" + std::to_string(video.lookahead) + ":sync-lookahead=0"});
    }
    if (!video.allowFrameReordering) options.insert(options.end(), {"-bf", "0"});
    if (video.level) options.insert(options.end(), {"-level", std::to_string(*video.level)});
    if (video.dataRateLimit) {
        const DataRateLimit& limit = *video.dataRateLimit;
        options.insert(
            options.end(),
            {"-maxrate", std::to_string(std::llround(double(limit.bytes) * 8.0 / limit.seconds)),
             "-bufsize", std::to_string(limit.bytes * 8)});
    }
    options.insert(options.end(),
                   {"-c:a", "aac", "-b:a", std::to_string(audioBitRate), "-ac", "2"});
    return options;
}

// ffmpeg encoding the same two outputs of a test picture and tone in real time, for `seconds`.
std::unique_ptr<peers::ChildProcess> startPeer(double seconds, const H264EncoderSettings& published,
                                               const std::string& rtmpURL, const fs::path& folder) {
    const std::string duration = std::to_string(seconds);
    std::vector<std::string> arguments{"ffmpeg",
                                       "-v",
                                       "error",
                                       "-re",
                                       "-t",
                                       duration,
                                       "-f",
                                       "lavfi",
                                       "-i",
                                       "testsrc2=size=1280x720:rate=30",
                                       "-re",
                                       "-t",
                                       duration,
                                       "-f",
                                       "lavfi",
                                       "-i",
                                       "sine=frequency=880:sample_rate=48000"};
    const auto add = [&](const std::vector<std::string>& options) {
        arguments.insert(arguments.end(), options.begin(), options.end());
    };
    const SegmentWriterSettings recorded = SegmentRecorderSettings{}.writer;
    add(outputOptions(recorded.video, recorded.audio.bitRate));
    arguments.push_back((folder / "ffmpeg.mov").string());
    add(outputOptions(published, PublishCongestionPolicy::audioBitrate));
    arguments.insert(arguments.end(), {"-f", "flv", rtmpURL + "/ffmpeg"});
    return std::make_unique<peers::ChildProcess>(std::move(arguments));
}

struct Options {
    double seconds = 600.0;
    bool replays = false;
    bool busy = false;
    bool plainPriority = false;
};

std::string joined(const std::vector<std::string>& words) {
    std::string line;
    for (const std::string& word : words) line += (line.empty() ? "" : " ") + word;
    return line;
}

int soak(const Options& options) {
    const double seconds = options.seconds;
    const bool replays = options.replays;
    peers::NginxRtmpServer server;
    peers::TemporaryFolder root;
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
    engine->setPictureInPicture({true, PiPCorner::topRight}, CameraSlot::two);
    Scoreboard board;
    board.homeScore = 21;
    board.awayScore = 14;
    engine->setScoreboard({board, ScoreboardPlacement::bottomLeft, {}, 1});
    BroadcastBanner banner;
    banner.visible = true;
    banner.line1 = "Soak run";
    engine->setBanner(banner);
    engine->start({.video = "",
                   .audio = "",
                   .videoMode = VideoInputMode::automatic,
                   .ambient = "",
                   .secondaryVideo = "synthetic",
                   .secondaryMode = VideoInputMode::automatic,
                   .thirdVideo = "",
                   .thirdMode = VideoInputMode::automatic});
    engine->startRecording(root.path());
    publishing.publisher->start(PublishTarget{server.rtmpURL(), Secret("soak")});

    // Memory is judged from the end of the warm-up: encoders and pools are full by then.
    std::this_thread::sleep_for(5s);
    const std::optional<H264EncoderSettings> published = publishing.video.last();
    if (!published) {
        std::printf("the publisher opened no encoder during the warm-up\n");
        return 1;
    }
    // The peer runs beside the program, from the end of the warm-up for as long.
    const double peerCpuBefore = peers::ResourceUsage::of(RUSAGE_CHILDREN).cpuSeconds;
    const auto peer = startPeer(seconds, *published, server.rtmpURL(), root.path());
    const double warmMemory = residentMegabytes();
    const double warmAnonymous = anonymousMegabytes();
    const double cpuBefore = peers::ResourceUsage::of(RUSAGE_SELF).cpuSeconds;
    const long faultsBefore = peers::ResourceUsage::of(RUSAGE_SELF).minorFaults;
    const double began = hostSeconds();
    std::vector<double> minuteMemory;
    for (double elapsed = 0; elapsed < seconds;) {
        const double step = std::min(60.0, seconds - elapsed);
        std::this_thread::sleep_for(std::chrono::milliseconds(std::int64_t(step * 1000)));
        elapsed += step;
        if (step == 60.0) {
            minuteMemory.push_back(residentMegabytes());
            // Written as it goes, so that a run cut short still leaves its figures.
            std::fprintf(stderr, "minute %zu: %.1f MB resident\n", minuteMemory.size(),
                         minuteMemory.back());
        }
    }
    const double cpu = peers::ResourceUsage::of(RUSAGE_SELF).cpuSeconds - cpuBefore;
    const long faults = peers::ResourceUsage::of(RUSAGE_SELF).minorFaults - faultsBefore;
    const double programSeconds = hostSeconds() - began;
    const double endMemory = residentMegabytes();
    bool pipOnAir = false;
    {
        std::lock_guard lock(mutex);
        pipOnAir = latest.pipOnAir;
    }
    waitFor([&](std::function<void()> done) { engine->stopRecording(std::move(done)); });
    waitFor([&](std::function<void()> done) { engine->stop(std::move(done)); });
    EngineStatus status;
    {
        std::lock_guard lock(mutex);
        status = latest;
    }

    // Beside busy processes it falls behind real time; its CPU counts the same when it is done.
    const std::optional<peers::ChildExit> peerExit =
        peer->waitFor(std::chrono::milliseconds(std::int64_t(seconds * 2000)) + 60s);
    // The program's own figures stand even when the peer failed.
    const bool peerSucceeded = peerExit && peerExit->succeeded();
    if (!peerSucceeded) std::printf("ffmpeg failed: %s\n", peer->standardError().c_str());
    // Reaped, so that its CPU counts; only the peer is reaped in between: the busy processes
    // and nginx go after.
    peer->stop();
    const double ffmpeg = peers::ResourceUsage::of(RUSAGE_CHILDREN).cpuSeconds - peerCpuBefore;
    const double perSecond = cpu / programSeconds;
    const double ffmpegPerSecond = ffmpeg / seconds;
    const double segments = programSeconds / 60.0;
    std::string minutes;
    for (const double megabytes : minuteMemory) minutes += fmt::format(" {:.1f}", megabytes);
    std::printf("replay ring              %s\n", replays ? "on" : "off");
    std::printf("busy processes           %s\n", options.busy ? "one per core" : "none");
    std::printf("program's priority       %s\n",
                options.plainPriority ? "kept ordinary" : "raised where allowed");
    std::printf("program seconds          %.1f\n", programSeconds);
    std::printf("CPU per program second   %.3f cores (goal <= 0.6)\n", perSecond);
    std::printf("minor page faults        %.1f per tick (goal < 20)\n",
                double(faults) / (programSeconds * 30.0));
    std::printf(
        "resident memory          %.1f MB before start, %.1f MB after warm-up (goal <= 350), "
        "%.1f MB at end\n",
        startMemory, warmMemory, endMemory);
    std::printf(
        "after warm-up            %.1f MB anonymous, of which the synthetic camera's "
        "pictures %.1f MB\n",
        warmAnonymous, SyntheticCamera::pictureMegabytes);
    std::printf("memory growth            %.1f MB per 60 s segment\n",
                segments > 0 ? (endMemory - warmMemory) / segments : 0.0);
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
    if (peerSucceeded) {
        std::printf("ffmpeg, same two encodes %.3f cores at the same time; ratio %.2f\n",
                    ffmpegPerSecond, ffmpegPerSecond > 0 ? perSecond / ffmpegPerSecond : 0.0);
    } else {
        std::printf("ffmpeg, same two encodes failed: no figure\n");
    }
    std::printf("ffmpeg's command         %s\n", joined(peer->arguments()).c_str());
    if (status.lastError) std::printf("last error               %s\n", status.lastError->c_str());
    return peerSucceeded ? 0 : 1;
}

}  // namespace
}  // namespace quelvo

int main(int argc, char** argv) {
    quelvo::Options options;
    if (argc > 1) options.seconds = std::atof(argv[1]);
    for (int index = 2; index < argc; ++index) {
        const std::string word = argv[index];
        options.replays = options.replays || word == "replays";
        options.busy = options.busy || word == "busy";
        options.plainPriority = options.plainPriority || word == "plain-priority";
    }
    if (options.plainPriority) quelvo::keepOrdinaryPriority();
    // Before any thread: the warm-up, the run, and a margin for the stop.
    std::optional<quelvo::BusyCores> busy;
    if (options.busy) busy.emplace(options.seconds + 15.0);
    return quelvo::soak(options);
}
