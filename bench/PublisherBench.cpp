// A 60-second synthetic program published in real time to nginx on loopback, through a tap that
// reads the RTMP stream on its way and notes when each video tag has fully arrived: CPU seconds
// (getrusage) per program second and the latency from a tick's submission to its tag reaching
// the server, at the median and the 99th percentile. Beside it, in the same run, ffmpeg
// publishes the same frames at the same preset, once with x264's defaults and once tuned for
// zero latency ("zl"):
//   ffmpeg -f rawvideo -pix_fmt bgra -s 1280x720 -r 30 -i - -f lavfi -i sine=...
//          -c:v libx264 -pix_fmt yuv420p -preset veryfast [-tune zerolatency]
//          -profile:v baseline -level 3.1 -b:v 3500k -g 60 -bf 0
//          -c:a aac -b:a 128k -f flv rtmp://127.0.0.1:PORT/live/reference
// "cpu_ratio" is publisher / ffmpeg at the defaults.
// Beside them, per frame: the program picture's conversion into the encoders' form, which the
// engine does once a tick on the media queue, and the publisher's encoding of a converted frame
// on its own queue.

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdio.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "media/I420Frame.hpp"
#include "media/QuelvoFormat.hpp"
#include "outputs/AacEncoderFactory.hpp"
#include "outputs/H264EncoderFactory.hpp"
#include "outputs/ProgramPublisher.hpp"
#include "outputs/PublishCongestionPolicy.hpp"
#include "outputs/PublishVideoEncoder.hpp"
#include "outputs/rtmp/RtmpChunkStream.hpp"
#include "peers/NginxRtmpServer.hpp"
#include "peers/ResourceUsage.hpp"
#include "peers/SyntheticProgram.hpp"
#include "platform/SerialQueue.hpp"

namespace quelvo {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr std::int64_t programTicks = 60 * 30;
constexpr std::size_t distinctFrames = 60;
constexpr auto tickPeriod = std::chrono::nanoseconds(33'333'333);
constexpr std::size_t handshakeBytes = 1 + 2 * 1536;

double cpuSeconds(int who) {
    return peers::ResourceUsage::of(who).cpuSeconds;
}

const std::vector<FrameRef>& frames() {
    static const std::vector<FrameRef> made = [] {
        peers::SyntheticProgram program;
        std::vector<FrameRef> out;
        for (std::size_t tick = 0; tick < distinctFrames; ++tick) {
            out.push_back(program.frame(std::int64_t(tick)));
        }
        return out;
    }();
    return made;
}

sockaddr_in loopback(std::uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// A pass-through proxy for one client that decodes what the client sends and notes the arrival
// time of each video message by its timestamp. Its own CPU time is kept apart.
class RtmpTap {
  public:
    explicit RtmpTap(std::uint16_t target) : target_(target) {
        listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address = loopback(0);
        socklen_t length = sizeof address;
        if (bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            listen(listener_, 1) != 0 ||
            getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            throw std::runtime_error("tap: cannot listen");
        }
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { run(); });
    }
    ~RtmpTap() {
        stopping_ = true;
        thread_.join();
        close(listener_);
    }

    std::uint16_t port() const { return port_; }
    std::map<std::uint32_t, Clock::time_point> arrivals() const {
        std::lock_guard guard(lock_);
        return arrivals_;
    }
    double cpuSeconds() const { return cpu_.load(); }

  private:
    void run() {
        const double start = quelvo::cpuSeconds(RUSAGE_THREAD);
        pollfd waiting{listener_, POLLIN, 0};
        while (!stopping_ && poll(&waiting, 1, 50) <= 0) {
        }
        if (stopping_) return;
        const int client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        const int server = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const sockaddr_in target = loopback(target_);
        connect(server, reinterpret_cast<const sockaddr*>(&target), sizeof target);
        RtmpChunkStream chunks;
        std::size_t skipped = 0;
        std::array<std::uint8_t, 64 * 1024> buffer{};
        std::array<pollfd, 2> sockets{pollfd{client, POLLIN, 0}, pollfd{server, POLLIN, 0}};
        while (!stopping_) {
            if (poll(sockets.data(), 2, 50) <= 0) continue;
            if (sockets[1].revents & (POLLIN | POLLHUP)) {
                const ssize_t count = recv(server, buffer.data(), buffer.size(), 0);
                if (count <= 0 || send(client, buffer.data(), std::size_t(count), MSG_NOSIGNAL) < 0)
                    break;
            }
            if (sockets[0].revents & (POLLIN | POLLHUP)) {
                const ssize_t count = recv(client, buffer.data(), buffer.size(), 0);
                if (count <= 0 || send(server, buffer.data(), std::size_t(count), MSG_NOSIGNAL) < 0)
                    break;
                const auto now = Clock::now();
                std::span<const std::uint8_t> bytes(buffer.data(), std::size_t(count));
                const std::size_t handshake = std::min(handshakeBytes - skipped, bytes.size());
                skipped += handshake;
                for (const RtmpMessage& message : chunks.decode(bytes.subspan(handshake))) {
                    // Pictures only: the AVC sequence header carries no tick.
                    if (message.type != RtmpMessageType::video || message.payload.size() < 2 ||
                        message.payload[1] != 1) {
                        continue;
                    }
                    std::lock_guard guard(lock_);
                    arrivals_.emplace(message.timestamp, now);
                }
            }
        }
        close(client);
        close(server);
        cpu_ = quelvo::cpuSeconds(RUSAGE_THREAD) - start;
    }

    std::uint16_t target_;
    std::uint16_t port_ = 0;
    int listener_ = -1;
    std::atomic<bool> stopping_{false};
    std::atomic<double> cpu_{0};
    mutable std::mutex lock_;
    std::map<std::uint32_t, Clock::time_point> arrivals_;
    std::thread thread_;
};

struct Latency {
    double median = 0;
    double p99 = 0;
};

struct Measure {
    double cpuPerProgramSecond = 0;
    Latency latency;
};

// Over ticks, arrival minus submission; `submitted[i]` is tick i's time, and a tag stamped `t` ms
// carries tick (t - first) * 30 / 1000, where the first tick has the earliest stamp (ffmpeg moves
// its pictures by the AAC priming).
Latency latencyOf(const std::map<std::uint32_t, Clock::time_point>& arrivals,
                  const std::vector<Clock::time_point>& submitted) {
    if (arrivals.empty()) throw std::runtime_error("no video tag arrived");
    const std::uint32_t firstStamp = arrivals.begin()->first;
    std::vector<double> latencies;
    for (const auto& [stamp, arrival] : arrivals) {
        const auto tick = std::size_t(std::llround(double(stamp - firstStamp) * 30.0 / 1000.0));
        if (tick >= submitted.size()) continue;
        latencies.push_back(std::chrono::duration<double>(arrival - submitted[tick]).count());
    }
    if (latencies.empty()) throw std::runtime_error("no video tag arrived");
    std::sort(latencies.begin(), latencies.end());
    const auto at = [&](double share) {
        return latencies[std::min(latencies.size() - 1,
                                  std::size_t(share * double(latencies.size())))];
    };
    return {at(0.5), at(0.99)};
}

Measure publisher(const peers::NginxRtmpServer& server) {
    RtmpTap tap(RtmpEndpoint::parse(server.rtmpURL()).port);
    SerialQueue queue("quelvo.publish");
    SystemMonotonicClock clock;
    H264EncoderFactory video;
    AacEncoderFactory audio;
    std::mutex lock;
    std::condition_variable changed;
    std::string state;
    bool reconnected = false;
    ProgramPublisher publisher({queue, clock, video, audio, {}});
    publisher.setOnStatus([&](const PublisherStatus& status) {
        std::lock_guard guard(lock);
        state = status.state;
        reconnected |= status.state == "reconnecting";
        changed.notify_all();
    });
    publisher.start(PublishTarget{"rtmp://127.0.0.1:" + std::to_string(tap.port()) + "/live",
                                  Secret("publisher")});
    {
        std::unique_lock guard(lock);
        // Ticks submitted from now on are the connection's, the first one stamped 1 s.
        if (!changed.wait_for(guard, 20s, [&] { return state == "priming"; })) {
            throw std::runtime_error("the publisher did not connect");
        }
    }
    std::vector<Clock::time_point> submitted;
    const double cpuStart = cpuSeconds(RUSAGE_SELF);
    auto deadline = Clock::now();
    for (std::int64_t tick = 0; tick < programTicks; ++tick) {
        submitted.push_back(Clock::now());
        publisher.submit(ProgramPacket{frames()[std::size_t(tick) % distinctFrames],
                                       peers::SyntheticProgram::audio(tick), tick, nullptr});
        deadline += tickPeriod;
        std::this_thread::sleep_until(deadline);
    }
    // The stop sends what is still on its way; idle comes once it has.
    publisher.stop();
    {
        std::unique_lock guard(lock);
        changed.wait_for(guard, 10s, [&] { return state == "idle"; });
        if (state != "idle") throw std::runtime_error("the publisher did not stop");
        if (reconnected) throw std::runtime_error("the publisher reconnected");
    }
    const double cpu = cpuSeconds(RUSAGE_SELF) - cpuStart;
    const auto arrivals = tap.arrivals();
    return {(cpu - tap.cpuSeconds()) / (double(programTicks) / 30.0),
            latencyOf(arrivals, submitted)};
}

Measure reference(const peers::NginxRtmpServer& server, const std::string& tune) {
    RtmpTap tap(RtmpEndpoint::parse(server.rtmpURL()).port);
    const std::string command =
        "ffmpeg -v error -f rawvideo -pix_fmt bgra -s 1280x720 -r 30 -i - "
        "-f lavfi -i sine=frequency=440:sample_rate=48000 -ac 2 -shortest "
        "-c:v libx264 -pix_fmt yuv420p -preset veryfast " +
        tune +
        " -profile:v baseline -level 3.1 -b:v 3500k -g 60 -bf 0 "
        "-c:a aac -b:a 128k -f flv rtmp://127.0.0.1:" +
        std::to_string(tap.port()) + "/live/reference";
    const double childrenBefore = cpuSeconds(RUSAGE_CHILDREN);
    FILE* ffmpeg = ::popen(command.c_str(), "w");
    if (ffmpeg == nullptr) throw std::runtime_error("ffmpeg cannot be started");
    std::vector<Clock::time_point> submitted;
    auto deadline = Clock::now();
    for (std::int64_t tick = 0; tick < programTicks; ++tick) {
        submitted.push_back(Clock::now());
        const FrameRef& frame = frames()[std::size_t(tick) % distinctFrames];
        for (std::int32_t y = 0; y < frame->height(); ++y) {
            std::fwrite(frame->row(y).data(), 1, std::size_t(frame->width()) * 4, ffmpeg);
        }
        std::fflush(ffmpeg);
        deadline += tickPeriod;
        std::this_thread::sleep_until(deadline);
    }
    if (::pclose(ffmpeg) != 0) throw std::runtime_error("ffmpeg failed");
    const double cpu = cpuSeconds(RUSAGE_CHILDREN) - childrenBefore;
    // ffmpeg has ended: what it sent is with the tap or on its way through loopback.
    std::this_thread::sleep_for(1s);
    return {cpu / (double(programTicks) / 30.0), latencyOf(tap.arrivals(), submitted)};
}

void PublisherVersusFfmpeg(benchmark::State& state) {
    frames();
    peers::NginxRtmpServer server;
    Measure ours;
    Measure theirs;
    Measure tuned;
    for (auto _ : state) {
        ours = publisher(server);
        theirs = reference(server, "");
        tuned = reference(server, "-tune zerolatency");
        state.SetIterationTime(double(programTicks) / 30.0);
    }
    state.counters["cpu_s_per_program_s"] = ours.cpuPerProgramSecond;
    state.counters["ffmpeg_cpu_s_per_program_s"] = theirs.cpuPerProgramSecond;
    state.counters["ffmpeg_zl_cpu_s_per_program_s"] = tuned.cpuPerProgramSecond;
    state.counters["cpu_ratio"] = ours.cpuPerProgramSecond / theirs.cpuPerProgramSecond;
    state.counters["latency_p50_ms"] = ours.latency.median * 1000;
    state.counters["latency_p99_ms"] = ours.latency.p99 * 1000;
    state.counters["ffmpeg_latency_p50_ms"] = theirs.latency.median * 1000;
    state.counters["ffmpeg_latency_p99_ms"] = theirs.latency.p99 * 1000;
    state.counters["ffmpeg_zl_latency_p50_ms"] = tuned.latency.median * 1000;
    state.counters["ffmpeg_zl_latency_p99_ms"] = tuned.latency.p99 * 1000;
}

BENCHMARK(PublisherVersusFfmpeg)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

void BM_ProgramFrameToI420(benchmark::State& state) {
    std::size_t tick = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(I420Frame::fromBGRA(*frames()[tick++ % distinctFrames]));
    }
}
BENCHMARK(BM_ProgramFrameToI420)->Unit(benchmark::kMillisecond);

void BM_PublishVideoEncode(benchmark::State& state) {
    std::vector<I420FrameRef> pictures;
    for (const FrameRef& frame : frames()) pictures.push_back(I420Frame::fromBGRA(*frame));
    H264EncoderFactory factory;
    PrivateTransportLog log;
    PublishVideoEncoder encoder(factory, log);
    VideoEncoderSettings settings;
    settings.videoSize = {double(QuelvoFormat::width), double(QuelvoFormat::height)};
    settings.bitRate = PublishCongestionPolicy::maximumVideoBitrate;
    settings.allowFrameReordering = false;
    settings.expectedFrameRate = double(QuelvoFormat::fps);
    encoder.setSettings(settings);
    std::int64_t tick = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            encoder.encode(*pictures[std::size_t(tick) % distinctFrames], tick));
        ++tick;
    }
}
BENCHMARK(BM_PublishVideoEncode)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quelvo
