// One score read's result through the model on the main thread: the live-score apply, the
// scoreboard setter and the hand-over to the engine. Reference: the same apply without logos,
// beside it in the same run; the target is well under 1 ms per update, and a logo should cost
// no copy of its bytes.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "CountingAllocator.hpp"
#include "engine/EngineStatus.hpp"
#include "games/GameRows.hpp"
#include "model/ContentControls.hpp"
#include "model/LiveScoreLoop.hpp"
#include "model/OperatorNotices.hpp"
#include "peers/ResourceUsage.hpp"
#include "platform/InMemoryDefaultsStore.hpp"
#include "platform/ManualExecutor.hpp"

namespace quelvo {
namespace {

// An engine that takes each board as the real one does, by value, and keeps the last.
class KeepingEngine final : public EngineControl {
  public:
    void setOnStatus(StatusCallback) override {}
    void start(ProgramInputs) override {}
    Task<void> stop() override { co_return; }
    void select(ProgramInputs, bool) override {}
    void cutCamera(CameraSlot) override {}
    void setPictureInPicture(PictureInPicture, CameraSlot) override {}
    void setAudio(float, bool, bool, std::int64_t) override {}
    void setAmbient(float, bool, std::int64_t) override {}
    // The board is moved out of the by-value update, so its buffers can pass into last without
    // being duplicated, and the board from the previous update is released here. The allocation
    // count in applyScore therefore includes no deliberate second copy made by this engine.
    void setScoreboard(ScoreboardUpdate update) override { last = std::move(update.board); }
    void setScoreboardPlacement(ScoreboardPlacement) override {}
    void setBanner(BroadcastBanner) override {}
    void setBreakMessage(BreakMessage) override {}
    void setBreakDetails(BreakScreenDetails) override {}
    void startRecording(std::filesystem::path) override {}
    Task<void> stopRecording() override { co_return; }
    void setRecordingGame(std::optional<RecordingManifest::GameIdentity>) override {}
    void toggleClip(BroadcastClip, int) override {}
    void clearClipPlayback() override {}
    Task<BroadcastClip> importBroadcastClip(std::filesystem::path, std::filesystem::path) override {
        co_return BroadcastClip{};
    }
    void setPregame(bool, std::shared_ptr<ProgramFrameStore>,
                    std::optional<HighlightPlaylist>) override {}
    void setHighlightGain(float) override {}
    void captureReplay(std::filesystem::path, ReplayOptions) override {}
    void playReplay() override {}
    void returnToLive() override {}
    void resetReplay() override {}
    Task<void> importReplay(std::filesystem::path, std::filesystem::path) override { co_return; }

    Scoreboard last;
};

// A waiting-screen source with nothing to show: loads and previews are ignored, there is no frame
// store, and ready() and loading() return the same object, which nothing in this class changes.
class NoWebPage final : public WebPregameSource {
  public:
    void load(const std::string&) override {}
    void stop() override {}
    void previewDefault(BreakMessage, BreakScreenDetails) override {}
    const Published<bool>& ready() const override { return off; }
    const Published<bool>& loading() const override { return off; }
    std::shared_ptr<ProgramFrameStore> frames() override { return nullptr; }

    Published<bool, Unowned> off;
};

class StoppedClock final : public ContinuousClock {
  public:
    // Since the time is fixed at zero, any interval taken between two readings is zero, however
    // long the benchmark loop runs.
    Nanoseconds now() const override { return Nanoseconds(0); }
};

// The content and the score loop hold each other, as the model's parts do.
struct ScoreParts {
    // content is built before scores, because members are initialised in declaration order, yet it
    // is handed scores here. That works only as long as the constructor of ContentControls keeps
    // the reference and does not call through it. scores, built last, receives a finished content.
    ScoreParts(Executor& main, EngineControl& engine, DefaultsStore& defaults,
               WebPregameSource& web, const ContinuousClock& continuous, const WallClock& wall,
               const GameLoaders& loaders)
        : content({main, engine, defaults, web, broadcast,
                   notices.slot(NoticeSource::waitingScreen), window, programStatus, continuous,
                   wall, false, scores}),
          scores({main, broadcast, content, loaders, wall, false, notLoading}) {}

    // The order of these members matters: broadcast, notices, window, programStatus and notLoading
    // are all passed to the two constructors below, and notices.slot() is called while content is
    // being initialised. They must stay above content and scores, which are also destroyed first.
    BroadcastState broadcast{false};
    OperatorNotices notices;
    WindowRequests window;
    Published<EngineStatus, ScoreParts> programStatus;
    Published<bool, ScoreParts> notLoading;
    ContentControls content;
    LiveScoreLoop scores;
};

// Runs once without logos and once with them. Everything up to the loop is preparation and is left
// out of both counters, so the difference between the two runs is what the logos add to an update.
void applyScore(benchmark::State& state) {
    const bool withLogos = state.range(0) != 0;
    // These objects are passed to parts by reference, so they are declared before it and outlive
    // it.
    ManualExecutor main;
    KeepingEngine engine;
    InMemoryDefaultsStore defaults;
    NoWebPage web;
    StoppedClock continuous;
    ManualWallClock wall;
    GameLoaders loaders;
    ScoreParts parts(main, engine, defaults, web, continuous, wall, loaders);
    LiveScoreLoop& scores = parts.scores;

    const LiveGame game = testing::decodeRow<LiveGame>(testing::liveGameRow());
    parts.broadcast.loadGame(
        GameService::session(game, {testing::decodeRow<SportsGame>(testing::sportsGameRow())}));
    scores.showGame(game);
    if (withLogos) {
        // Each logo is 5 << 20 = 5,242,880 bytes, with a different fill byte so that the two
        // differ. At that size a single copied logo per update would stand out in
        // bytes_allocated_per_update against the run without logos.
        scores.showLogos(LogoFile(Bytes(5 << 20, 0x42)), LogoFile(Bytes(5 << 20, 0x43)));
    }
    std::size_t allocated = 0;
    // CPU time is read once around the whole loop rather than per update, since one update is too
    // short for getrusage to resolve.
    const double cpuBefore = peers::ResourceUsage::of(RUSAGE_SELF).cpuSeconds;
    for (auto _ : state) {
        const std::size_t before = bench::allocatedBytes.load(std::memory_order_relaxed);
        // Nothing runs the main executor inside the loop, so the figures hold only what this call
        // does before it returns, not work it may post for later.
        scores.applyLiveScore(false);
        allocated += bench::allocatedBytes.load(std::memory_order_relaxed) - before;
        benchmark::DoNotOptimize(engine.last.homeScore);
    }
    const double cpu = peers::ResourceUsage::of(RUSAGE_SELF).cpuSeconds - cpuBefore;
    const double updates = static_cast<double>(state.iterations());
    // For example, 0.05 s of CPU over 10,000 iterations gives 0.05 * 1000 / 10,000 = 0.005 ms per
    // update.
    state.counters["cpu_ms_per_update"] = benchmark::Counter(cpu * 1000.0 / updates);
    state.counters["bytes_allocated_per_update"] =
        benchmark::Counter(static_cast<double>(allocated) / updates);
}

// No iteration count is fixed, so the library chooses one; that is why the counters divide by
// state.iterations().
BENCHMARK(applyScore)->Arg(0)->Arg(1)->ArgName("logos")->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace quelvo
