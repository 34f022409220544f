// One program tick of the audio path and of the frame clock, in nanoseconds (the Time column),
// beside the 33.3 ms a tick may take on the media executor ("tick_budget_ns"), and the gain's
// vector pass beside the plain one-sample-at-a-time loop it replaced, over one tick's samples.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <span>
#include <vector>

#include "engine/FrameClock.hpp"
#include "engine/QuelvoEngine.hpp"
#include "engine/RenderTiming.hpp"
#include "media/AudioDelay.hpp"
#include "media/AudioGain.hpp"
#include "media/AudioMix.hpp"
#include "media/AudioTimeline.hpp"
#include "media/FramePool.hpp"
#include "media/QuelvoFormat.hpp"
#include "peers/AbsentParts.hpp"
#include "platform/ManualExecutor.hpp"

namespace quelvo {
namespace {

using peers::IdleReplayBuffer;
using peers::NoClips;
using peers::NoImports;

constexpr double tickBudgetNanoseconds = 1e9 / 30.0;
constexpr std::size_t captureBlockFrames = 480;  // 10 ms capture fragments

void reportBudget(benchmark::State& state) {
    state.counters["tick_budget_ns"] = tickBudgetNanoseconds;
}

std::vector<float> noise(std::size_t frames, float amplitude) {
    std::vector<float> samples(frames * 2);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        samples[i] = amplitude * float(std::sin(double(i) * 0.37));
    }
    return samples;
}

// The loop the gain had before its vector pass, as the peer: the same results, sample by sample.
AudioLevel scalarScaleAndClamp(std::span<float> samples, float factor) {
    AudioLevel level;
    for (float& sample : samples) {
        float value = sample;
        if (!std::isfinite(value)) {
            value = 0.0f;
        } else {
            level.inputPeak = std::max(level.inputPeak, std::fabs(value));
        }
        const float product = value * factor;
        if (std::fabs(product) > 1.0f) ++level.clippedSamples;
        sample = std::clamp(product, -1.0f, 1.0f);
        level.outputPeak = std::max(level.outputPeak, std::fabs(sample));
    }
    return level;
}

// One tick of stereo samples through the gain: 0 the scalar loop, 1 the program's vector pass.
void BM_GainOneTick(benchmark::State& state) {
    const std::vector<float> input = noise(QuelvoFormat::audioFramesPerTick, 0.4f);
    std::vector<float> samples = input;
    const float factor = AudioGain::factor(3.0f, false);
    const bool vector = state.range(0) != 0;
    for (auto _ : state) {
        std::copy(input.begin(), input.end(), samples.begin());
        const AudioLevel level = vector ? AudioGain::scaleAndClamp(samples, factor)
                                        : scalarScaleAndClamp(samples, factor);
        benchmark::DoNotOptimize(level);
        benchmark::DoNotOptimize(samples.data());
    }
    reportBudget(state);
}
BENCHMARK(BM_GainOneTick)->ArgName("vector")->Arg(0)->Arg(1);

// Both inputs: capture blocks into the timelines, then render, delay, gain and meter each, and
// mix, exactly as a tick does.
void BM_AudioPathTick(benchmark::State& state) {
    AudioTimeline commentary, ambient;
    AudioDelay commentaryDelay, ambientDelay;
    commentaryDelay.set(state.range(0));
    ambientDelay.set(state.range(0));
    const std::vector<float> block = noise(captureBlockFrames, 0.4f);
    AudioLevel meter, ambientMeter, mixMeter;
    double captured = 100.0;
    std::int64_t tick = 0;
    for (auto _ : state) {
        const double tickTime = 100.0 + double(tick) / 30.0;
        while (captured < tickTime + 1.0 / 30.0) {
            commentary.enqueue(block, captured);
            ambient.enqueue(block, captured);
            captured += double(captureBlockFrames) / double(QuelvoFormat::sampleRate);
        }
        auto m = commentary.render(tickTime, QuelvoFormat::audioFramesPerTick);
        commentaryDelay.process(m);
        meter.fold(AudioGain::apply(m, 3.0f, false));
        auto b = ambient.render(tickTime, QuelvoFormat::audioFramesPerTick);
        ambientDelay.process(b);
        ambientMeter.fold(AudioGain::apply(b, -26.0f, false));
        auto [mixed, level] = AudioMix::sum(m, b);
        mixMeter.outputPeak = std::max(mixMeter.outputPeak, level.outputPeak);
        benchmark::DoNotOptimize(mixed.data());
        ++tick;
    }
    benchmark::DoNotOptimize(mixMeter);
    reportBudget(state);
}
BENCHMARK(BM_AudioPathTick)->Arg(0)->Arg(120)->Arg(2000);

// The clock's share of a tick: the callback gap, the due ticks, the frame time and the
// render-time record.
void BM_FrameClockBookkeeping(benchmark::State& state) {
    FrameClock clock;
    clock.start(100.15);
    RenderTiming timing;
    double now = 100.15;
    double previous = now;
    for (auto _ : state) {
        timing.callbackGap(now - previous);
        previous = now;
        if (const auto due = clock.due(now)) {
            while (clock.tick() < due->target) {
                benchmark::DoNotOptimize(clock.frameTime(clock.advance()));
                timing.rendered(0.0021);
            }
        }
        now += 1.0 / 30.0;
    }
    benchmark::DoNotOptimize(timing);
    reportBudget(state);
}
BENCHMARK(BM_FrameClockBookkeeping);

// A whole engine tick with a composer that only hands out pool frames and a publisher that
// drops packets: what the engine itself adds on top of rendering and the outputs.
class PoolComposer final : public ProgramComposer {
  public:
    FrameRef render(const FrameRef&, std::int64_t, bool, const FrameRef&,
                    const PictureInPicture&) override {
        return pool_.make();
    }
    FrameRef renderPregame(const FrameRef&) override { return pool_.make(); }
    FrameRef renderReplay(const FrameRef&) override { return pool_.make(); }
    FrameRef renderBanner(const FrameRef& over) override { return over; }
    void update(const Scoreboard&) override {}
    void update(ScoreboardPlacement) override {}
    void update(const BroadcastBanner&) override {}
    void setBreakMessage(BreakMessage) override {}
    void setBreakDetails(const BreakScreenDetails&) override {}

  private:
    FramePool pool_;
};

class DroppingPublisher final : public ProgramPublishing {
  public:
    explicit DroppingPublisher(bool active) : active_(active) {}
    void stop() override {}
    void submit(ProgramPacket packet) override { benchmark::DoNotOptimize(packet.samples.data()); }
    bool active() const override { return active_; }

  private:
    bool active_;
};

class SilentCapture final : public MediaCapture {
  public:
    void setCallbacks(Callbacks callbacks) override { callbacks_ = std::move(callbacks); }
    void select(const std::string&, const std::string&, VideoInputMode, bool) override {}
    void stop(std::function<void()> completion) override { completion(); }
    Callbacks callbacks_;
};

void BM_EngineTick(benchmark::State& state) {
    auto executor = std::make_shared<ManualExecutor>(std::chrono::seconds(100));
    std::vector<SilentCapture*> captures;
    QuelvoEngine::Dependencies dependencies;
    dependencies.media = executor;
    dependencies.makeCapture = [&](Executor&) {
        auto capture = std::make_unique<SilentCapture>();
        captures.push_back(capture.get());
        return capture;
    };
    dependencies.replayCapture = std::make_unique<IdleReplayBuffer>();
    // An active publisher has the engine convert each tick's picture for the encoders.
    dependencies.publisher = std::make_shared<DroppingPublisher>(state.range(0) != 0);
    dependencies.composer = std::make_shared<PoolComposer>();
    dependencies.makeReplayPlayback = [] { return std::shared_ptr<ReplayPlayback>(); };
    dependencies.replayImport = std::make_shared<NoImports>();
    dependencies.makeClipPlayout = [](std::weak_ptr<Executor>) {
        return std::make_unique<NoClips>();
    };
    dependencies.clipPreparer = std::make_shared<NoImports>();
    dependencies.makeHighlightPlayback = [] { return std::shared_ptr<HighlightPlayback>(); };
    dependencies.makeRecording = [](Executor&, ProgramRecording::Settings) {
        return std::unique_ptr<ProgramRecording>();
    };
    dependencies.beginActivity = [] { return std::make_unique<ProgramActivity>(); };
    auto engine = std::make_unique<QuelvoEngine>(std::move(dependencies));
    engine->start({.video = "",
                   .audio = "mic",
                   .videoMode = VideoInputMode::automatic,
                   .ambient = "amb",
                   .secondaryVideo = "",
                   .secondaryMode = VideoInputMode::automatic,
                   .thirdVideo = "",
                   .thirdMode = VideoInputMode::automatic});
    engine->setAmbient(-26.0f, false, 0);
    engine->setAudio(0.0f, false, false, 120);
    executor->runUntilIdle();
    const std::vector<float> block = noise(captureBlockFrames, 0.3f);
    const Nanoseconds period(33'333'333);
    double captured = toSeconds(executor->now());
    for (auto _ : state) {
        const double until = toSeconds(executor->now() + period);
        while (captured < until) {
            captures[0]->callbacks_.onAudio(block, captured);
            captures[1]->callbacks_.onAudio(block, captured);
            captured += double(captureBlockFrames) / double(QuelvoFormat::sampleRate);
        }
        executor->advance(period);
    }
    reportBudget(state);
    // The engine's state goes on its executor's next turn.
    engine.reset();
    executor->runUntilIdle();
}
BENCHMARK(BM_EngineTick)->ArgName("publishing")->Arg(0)->Arg(1);

}  // namespace
}  // namespace quelvo
