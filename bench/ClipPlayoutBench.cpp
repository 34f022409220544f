// What clip playout costs the program, in CPU seconds from getrusage, each beside its peer in the
// same run:
// - EngineTickWithClips: the whole engine (test pattern, no recording or publishing) for ten
//   seconds as it is, then ten seconds with a 1280x720 30 fps video clip with sound on the
//   picture lane and a sound clip on the sound lane, restarted whenever they end. Process CPU
//   per rendered tick for each; "added_cpu_us_per_tick" is the difference, decode-ahead included.
// - DecodeAhead: a highlight player reading a ten-second 1280x720 30 fps clip from start to end,
//   beside the ffmpeg command line decoding the same clip to 1280x720 BGRA
//   (ffmpeg -i FILE -vf format=bgra -f null -), both per second of clip; the player's figure
//   includes decoding the clip's sound ahead.

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "peers/AbsentParts.hpp"
#include "peers/ClipEngineAssembly.hpp"
#include "peers/EngineStatusWatch.hpp"
#include "peers/FfmpegCommand.hpp"
#include "peers/ResourceUsage.hpp"
#include "peers/RunToEnd.hpp"
#include "peers/TemporaryFolder.hpp"
#include "platform/ManualExecutor.hpp"
#include "platform/SerialQueue.hpp"
#include "replays/BroadcastClipImporter.hpp"
#include "replays/HighlightClipPlayer.hpp"
#include "replays/ReplayImporter.hpp"
#include "replays/ReplayPlayer.hpp"

namespace quelvo {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr double clipSeconds = 10;
constexpr auto runFor = 10s;

double cpuSeconds() {
    return peers::ResourceUsage::of(RUSAGE_SELF).cpuSeconds;
}

fs::path movie(const peers::TemporaryFolder& folder) {
    return peers::ffmpegFile(
        folder.path(), "clip.mov",
        {"-f", "lavfi", "-i", "testsrc2=size=1280x720:rate=30:duration=10", "-f", "lavfi", "-i",
         "sine=frequency=1000:duration=10", "-c:v", "libx264", "-preset", "veryfast", "-pix_fmt",
         "yuv420p", "-c:a", "aac", "-shortest"});
}

fs::path sound(const peers::TemporaryFolder& folder) {
    return peers::ffmpegFile(folder.path(), "horn.wav",
                             {"-f", "lavfi", "-i", "sine=frequency=440:duration=10"});
}

struct TickCost {
    double cpuPerTick = 0;
    double ticks = 0;
};

class ClipEngine {
  public:
    ClipEngine() : engine_(peers::engineWithClips(CapturePlatform{video_, audio_, cameras_})) {
        engine_->setOnStatus([this](EngineStatus status) { watch_.set(std::move(status)); });
        engine_->start({});
    }
    ~ClipEngine() {
        ManualExecutor caller;
        static_cast<void>(peers::runToEnd(caller, engine_->stop(), {}, 30s));
    }

    // Each clip prepared whole on the calling thread, into the session's clips folder.
    static BroadcastClip prepared(const fs::path& source, const fs::path& folder) {
        return BroadcastClipImporter::convert(source, folder);
    }

    // CPU over `runFor`, keeping each clip on air: toggled again once its lane is empty.
    TickCost run(const std::vector<std::pair<BroadcastClip, int>>& clips) {
        const double firstElapsed = watch_.latest().elapsed;
        const double before = cpuSeconds();
        const auto end = std::chrono::steady_clock::now() + runFor;
        while (std::chrono::steady_clock::now() < end) {
            const ClipPlayoutStatus status = watch_.latest().clips;
            for (const auto& [clip, slot] : clips) {
                const bool onItsLane = status.isActive(slot) || status.isPreparing(slot);
                if (!onItsLane) engine_->toggleClip(clip, slot);
            }
            watch_.waitFor([](const EngineStatus&) { return false; }, 200ms);
        }
        const double cpu = cpuSeconds() - before;
        const double ticks = (watch_.latest().elapsed - firstElapsed) * 30;
        return {cpu / ticks, ticks};
    }

    void stopClips() {
        engine_->clearClipPlayback();
        watch_.waitFor([](const EngineStatus& s) { return s.clips == ClipPlayoutStatus{}; }, 10s);
    }

  private:
    // Before the engine, which captures from them.
    peers::NoDevices<VideoCaptureDevice> video_;
    peers::NoDevices<AudioCaptureDevice> audio_;
    peers::NoLocalCameras cameras_;
    peers::EngineStatusWatch watch_;
    std::unique_ptr<QuelvoEngine> engine_;
};

void EngineTickWithClips(benchmark::State& state) {
    peers::TemporaryFolder folder;
    const BroadcastClip picture = ClipEngine::prepared(movie(folder), folder.path() / "Clips");
    const BroadcastClip horn = ClipEngine::prepared(sound(folder), folder.path() / "Clips");
    TickCost plain;
    TickCost withClips;
    for (auto _ : state) {
        ClipEngine engine;
        plain = engine.run({});
        withClips = engine.run({{picture, 0}, {horn, 1}});
        engine.stopClips();
        state.SetIterationTime(withClips.cpuPerTick * withClips.ticks);
    }
    state.counters["plain_cpu_us_per_tick"] = plain.cpuPerTick * 1e6;
    state.counters["clips_cpu_us_per_tick"] = withClips.cpuPerTick * 1e6;
    state.counters["added_cpu_us_per_tick"] = (withClips.cpuPerTick - plain.cpuPerTick) * 1e6;
}

// Reads every picture of the clip as the engine would, one tick after the other, without
// waiting for the clock: the player decodes ahead on its own queue as the ticks ask.
double playerSecondsPerClipSecond(const fs::path& clip) {
    auto decoding = std::make_shared<SerialQueue>("quelvo.highlight.decode");
    const double before = cpuSeconds();
    HighlightClipPlayer player(std::make_shared<ReplayPlayer>(), decoding);
    std::promise<std::exception_ptr> ready;
    player.prepare(clip, clipSeconds, false, false,
                   [&](std::exception_ptr error) { ready.set_value(error); });
    if (const std::exception_ptr error = ready.get_future().get()) std::rethrow_exception(error);
    for (int tick = 0; tick < int(clipSeconds * 30); ++tick) {
        const double seconds = tick / 30.0;
        while (!player.frame(seconds)) std::this_thread::sleep_for(1ms);
        benchmark::DoNotOptimize(player.audio(seconds));
    }
    player.stop();
    return (cpuSeconds() - before) / clipSeconds;
}

double ffmpegSecondsPerClipSecond(const fs::path& clip) {
    const double before = peers::ResourceUsage::of(RUSAGE_CHILDREN).cpuSeconds;
    peers::runFfmpeg(
        {"-threads", "1", "-i", "file:" + clip.string(), "-vf", "format=bgra", "-f", "null", "-"});
    return (peers::ResourceUsage::of(RUSAGE_CHILDREN).cpuSeconds - before) / clipSeconds;
}

void DecodeAhead(benchmark::State& state) {
    peers::TemporaryFolder folder;
    const fs::path clip = ReplayImporter::convert(movie(folder), folder.path(), true).file;
    double player = 0;
    double reference = 0;
    for (auto _ : state) {
        player = playerSecondsPerClipSecond(clip);
        reference = ffmpegSecondsPerClipSecond(clip);
        state.SetIterationTime(player * clipSeconds);
    }
    state.counters["player_cpu_ms_per_clip_s"] = player * 1000;
    state.counters["ffmpeg_cpu_ms_per_clip_s"] = reference * 1000;
    state.counters["ratio"] = player / reference;
}

BENCHMARK(EngineTickWithClips)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(DecodeAhead)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quelvo
