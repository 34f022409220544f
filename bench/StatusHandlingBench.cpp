// The engine's status reports through the model on the main thread, five a second as the engine
// sends them: the copy onto the main executor, the status handler and the views' observers.
// Observed: an observer on every published property of the state the views read; beside it in
// the same run, the same reports with no observer. The budget is the 200 ms between reports.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "CountingAllocator.hpp"
#include "app/model/ModelHarness.hpp"
#include "model/BroadcastHealthHistory.hpp"
#include "model/BroadcastState.hpp"
#include "model/ClipSlots.hpp"
#include "model/ContentControls.hpp"
#include "model/GameClockSources.hpp"
#include "model/GameLoading.hpp"
#include "model/HealthAttribution.hpp"
#include "model/InputSettings.hpp"
#include "model/LiveScoreLoop.hpp"
#include "model/OperatorMessages.hpp"
#include "model/OperatorNotices.hpp"
#include "model/OutputControl.hpp"
#include "model/ProgramControl.hpp"
#include "model/RecordingList.hpp"
#include "model/RelayTest.hpp"
#include "model/ReplayControls.hpp"
#include "model/WindowRequests.hpp"
#include "model/YouTubeControl.hpp"
#include "peers/ResourceUsage.hpp"
#include "peers/TemporaryFolder.hpp"

namespace quelvo {
namespace {

using namespace std::chrono_literals;

// The fold over the comma operator connects the properties in argument order and pushes one
// connection for each, so the vector's size equals the number of properties passed. The slots hold
// a reference to `seen`, not a copy, so the caller's counter has to be alive whenever a property
// changes. They do no more than add one, which keeps the measured cost that of notifying rather
// than of drawing.
template <typename... P>
void observeAll(std::vector<sigc::connection>& observers, int& seen, const P&... properties) {
    (observers.push_back(properties.changed().connect([&seen] { ++seen; })), ...);
}

// Connects one slot to each of 73 properties, grouped by the part of the model that owns them; a
// property added here raises the `observers` counter by one. Dropping a sigc::connection does not
// disconnect its slot, so the returned vector serves as a count and a handle, not as what keeps
// the observers attached.
std::vector<sigc::connection> observeModel(QuelvoModel& model, int& seen) {
    std::vector<sigc::connection> observers;
    const BroadcastState& b = model.broadcast();
    const ProgramControl& program = model.program();
    const OutputControl& output = model.output();
    observeAll(observers, seen, program.status(), output.publisherStatus(), output.onAirStartedAt(),
               program.busy(), program.applyingInputs(), output.outputStarting(),
               b.updateSessionActive(), output.broadcastWasStarted(), program.archiveWasStarted(),
               output.returnConfirmed(), b.gameSession(), b.adHocSession(), b.relaySession(),
               b.gameCode(), b.scoringRehearsalSelected(), model.notices().notices());
    observeAll(observers, seen, model.window().setupOpen(), model.output().manualEndOffered());
    const YouTubeControl& youtube = model.youtube();
    observeAll(observers, seen, youtube.youtubeBusy(), youtube.youtubeEndConfirmed(),
               youtube.youtubeState(), youtube.youtubeStatusChecking(), youtube.youtubeCheckedAt(),
               youtube.youtubeLiveAt(), youtube.manualYouTubeEndingAccepted());
    observeAll(observers, seen, model.healthHistory().active(), model.healthHistory().saving());
    const PreflightChecks& checks = model.checks();
    observeAll(observers, seen, checks.checksRunning(), checks.checksPassed(),
               checks.preflightConfirmed(), checks.checkResult(), checks.checkFeedback());
    const InputSettings& inputs = model.inputs();
    observeAll(observers, seen, inputs.videos(), inputs.audios(), inputs.videoID(),
               inputs.audioID(), inputs.ambientID());
    const ContentControls& content = model.content();
    observeAll(observers, seen, content.teamScoreboardColors(), content.controllerClockText(),
               content.waitingRequested(), content.highlightPlaylist(), content.highlightLoading(),
               content.highlightLoadMessage(), content.scoreboard(),
               content.scoreboardColorChoice(), content.quelvoScoreboardColor(),
               content.uppercaseScoreboardNames(), content.pregameScreen(), content.pregameURL(),
               content.breakMessage(), content.highlightURL());
    const GameClockSources& clocks = model.clocks();
    observeAll(observers, seen, clocks.controllerClockPath(), clocks.controllerClockStatus(),
               clocks.controllerClockWarning(), clocks.simulatedClockRunning(),
               clocks.simulatedClockInterrupted(), clocks.simulatedClockLooping(),
               clocks.simulatedClockStartSeconds());
    const HealthAttribution& health = model.health();
    observeAll(observers, seen, model.recordings().recordings(), health.problemReportStatus(),
               health.remoteHealthIssue(), health.healthHistoryIssue(),
               model.replays().replayOptions(), model.replays().replayImportRequested(),
               model.replays().replayThumbnail(), model.scores().refreshingScore());
    observeAll(observers, seen, model.clips().clipImports(),
               model.messages().dismissedOperatorMessages(),
               model.relayTest().relaySecondsRemaining(), model.loading().gameLoading(),
               model.loading().brandingStatus(), model.scores().latestGame(),
               model.scores().scoreStatus());
    return observers;
}

// Runs one of two cases, chosen by the benchmark argument: 0 leaves the model without these
// observers, 1 attaches them before the first report. The rest is the same for both, so the
// difference between their figures is the cost of the observers.
void handleStatus(benchmark::State& state) {
    const bool observed = state.range(0) != 0;
    // Declared ahead of the harness so that it is destroyed after it: the recordings folder still
    // exists while the model is being torn down.
    peers::TemporaryFolder folder;
    model_test::ModelHarness harness;
    harness.recordingRoot = folder.path();
    QuelvoModel& model = harness.model();
    int seen = 0;
    std::vector<sigc::connection> observers;
    if (observed) observers = observeModel(model, seen);

    // One report is sent and handled before anything is measured. The change to a recording state
    // with a new directory happens here, so the loop sees just the steady state, in which two
    // numbers move from one report to the next.
    EngineStatus status = harness.healthyStatus();
    status.recording = true;
    status.recordingDirectory = folder.path() / "Quelvo-2026-03-14T18-00-00Z";
    harness.engine->report(status);
    harness.main.advance(200ms);

    std::size_t allocations = 0;
    // RUSAGE_SELF covers all the threads of this process, so work that a report causes off the
    // main thread is counted too.
    const double cpuBefore = peers::ResourceUsage::of(RUSAGE_SELF).cpuSeconds;
    for (auto _ : state) {
        // Both counters move by the 0.2 s that the executor is advanced by, as in a running
        // broadcast. Without a change the reports would be identical, and a property that compares
        // values could skip its observers.
        status.elapsed += 0.2;
        status.recordingSeconds += 0.2;
        // The allocation count is read right around the report and its handling, which leaves out
        // what the benchmark loop does between iterations. Relaxed order is enough, as the number
        // is used by itself and guards no other data.
        const std::size_t before = bench::allocationCount.load(std::memory_order_relaxed);
        harness.engine->report(status);
        harness.main.advance(200ms);
        allocations += bench::allocationCount.load(std::memory_order_relaxed) - before;
    }
    const double cpu = peers::ResourceUsage::of(RUSAGE_SELF).cpuSeconds - cpuBefore;
    const double reports = static_cast<double>(state.iterations());
    // With 1000 reports costing 0.05 s of CPU in all, this gives 0.05 * 1e6 / 1000 = 50
    // microseconds per report, and the share below gives 0.05 / (0.2 * 1000) = 0.00025 of the
    // interval.
    state.counters["cpu_us_per_report"] = benchmark::Counter(cpu * 1e6 / reports);
    state.counters["share_of_200ms"] = benchmark::Counter(cpu / (0.2 * reports));
    state.counters["allocations_per_report"] =
        benchmark::Counter(static_cast<double>(allocations) / reports);
    // Reads 73 in the observed case and 0 in the other, which shows in the output that the two
    // cases really differ.
    state.counters["observers"] = benchmark::Counter(static_cast<double>(observers.size()));
    benchmark::DoNotOptimize(seen);
}

// Registers both cases in one program, so they are compared under the same build and machine load.
BENCHMARK(handleStatus)->Arg(0)->Arg(1)->ArgName("observed")->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace quelvo
