// The whole program for a long run, as on air: the test pattern and tone on slot one, a
// 1080p synthetic camera on slot two as picture-in-picture, the scoreboard and the banner,
// recorded and published to a local nginx at once. Prints CPU per program second, minor page
// faults per tick, resident memory after warm-up and its growth per recorded segment, the render
// and drop counters, and the CPU of ffmpeg making the same two encodes of a test picture at the
// same preset beside it. With "replays" the replay ring runs as on air, so that the two runs
// show what it costs the program. Not part of CI.
//
//   ProgramSoak [seconds] [replays]   (600 seconds, no replay ring by default)

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <future>
#include <mutex>
#include <string>
#include <thread>

#include "engine/EngineAssembly.hpp"
#include "outputs/AacEncoderFactory.hpp"
#include "outputs/H264EncoderFactory.hpp"
#include "outputs/ProgramPublisher.hpp"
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

// The publisher as the application runs it: its own queue and the real encoders.
struct Publishing {
    SerialQueue queue{"quelvo.publish"};
    SystemMonotonicClock clock;
    H264EncoderFactory video;
    AacEncoderFactory audio;
    std::shared_ptr<ProgramPublisher> publisher = std::make_shared<ProgramPublisher>(
        ProgramPublisher::Dependencies{queue, clock, video, audio, {}});
};

void waitFor(const std::function<void(std::function<void()>)>& operation) {
    auto done = std::make_shared<std::promise<void>>();
    operation([done] { done->set_value(); });
    done->get_future().wait();
}

// ffmpeg encoding the same two outputs of a test picture and tone for as long, in real time.
double ffmpegCpuSeconds(double seconds, const std::string& rtmpURL, const fs::path& folder) {
    const double before = peers::ResourceUsage::of(RUSAGE_CHILDREN).cpuSeconds;
    const std::string duration = std::to_string(seconds);
    peers::ChildProcess::run({"ffmpeg",
                              "-v",
                              "error",
                              "-re",
                              "-t",
                              duration,
                              "-f",
                              "lavfi",
                              "-i",
                              "testsrc2=size=1280x720:rate=30",
                              "-t",
                              duration,
                              "-f",
                              "lavfi",
                              "-i",
                              "sine=frequency=880:sample_rate=48000",
                              "-map",
                              "0:v",
                              "-map",
                              "1:a",
                              "-c:v",
                              "libx264",
                              "-preset",
                              "veryfast",
                              "-b:v",
                              "4M",
                              "-g",
                              "60",
                              "-bf",
                              "0",
                              "-c:a",
                              "aac",
                              "-b:a",
                              "160k",
                              "-ac",
                              "2",
                              (folder / "ffmpeg.mov").string(),
                              "-map",
                              "0:v",
                              "-map",
                              "1:a",
                              "-c:v",
                              "libx264",
                              "-preset",
                              "veryfast",
                              "-profile:v",
                              "baseline",
                              "-b:v",
                              "3500k",
                              "-g",
                              "60",
                              "-bf",
                              "0",
                              "-c:a",
                              "aac",
                              "-b:a",
                              "128k",
                              "-ac",
                              "2",
                              "-f",
                              "flv",
                              rtmpURL + "/ffmpeg"},
                             std::chrono::milliseconds(std::int64_t(seconds * 1000) + 60'000));
    return peers::ResourceUsage::of(RUSAGE_CHILDREN).cpuSeconds - before;
}

int soak(double seconds, bool replays) {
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
    engine->setScoreboard(board, 1);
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
    const double warmMemory = residentMegabytes();
    const double warmAnonymous = anonymousMegabytes();
    const double cpuBefore = peers::ResourceUsage::of(RUSAGE_SELF).cpuSeconds;
    const long faultsBefore = peers::ResourceUsage::of(RUSAGE_SELF).minorFaults;
    const double began = hostSeconds();
    std::this_thread::sleep_for(std::chrono::milliseconds(std::int64_t(seconds * 1000)));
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

    const double ffmpeg = ffmpegCpuSeconds(seconds, server.rtmpURL(), root.path());
    const double perSecond = cpu / programSeconds;
    const double ffmpegPerSecond = ffmpeg / seconds;
    const double segments = programSeconds / 60.0;
    std::printf("replay ring              %s\n", replays ? "on" : "off");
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
    std::printf("picture-in-picture       %s\n", pipOnAir ? "on air" : "not on air");
    std::printf("overBudgetFrames         %lld\n",
                static_cast<long long>(status.renderTiming.overBudgetFrames));
    std::printf("recoveredTicks           %lld\n", static_cast<long long>(status.recoveredTicks));
    std::printf("dropped frames           %lld\n", static_cast<long long>(status.droppedFrames));
    std::printf("mailbox drops            %lld\n",
                static_cast<long long>(publishing.publisher->dropped()));
    std::printf("ffmpeg, same two encodes %.3f cores; ratio %.2f\n", ffmpegPerSecond,
                ffmpegPerSecond > 0 ? perSecond / ffmpegPerSecond : 0.0);
    if (status.lastError) std::printf("last error               %s\n", status.lastError->c_str());
    return 0;
}

}  // namespace
}  // namespace quelvo

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 600.0;
    const bool replays = argc > 2 && std::string(argv[2]) == "replays";
    return quelvo::soak(seconds, replays);
}
