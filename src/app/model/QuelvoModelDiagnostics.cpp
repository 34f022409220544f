#include "model/QuelvoModel.hpp"

#include <exception>
#include <functional>
#include <utility>

#include "diagnostics/BetaDiagnosticReport.hpp"
#include "diagnostics/DiagnosticRing.hpp"
#include "diagnostics/HealthOperationsSnapshot.hpp"
#include "diagnostics/ScoreQueueHealth.hpp"
#include "model/BroadcastHealthHistory.hpp"
#include "model/BroadcastState.hpp"
#include "model/CaptureAuthorizations.hpp"
#include "model/ClipSlots.hpp"
#include "model/ContentControls.hpp"
#include "model/FileChooser.hpp"
#include "model/GameClockSources.hpp"
#include "model/HealthAttribution.hpp"
#include "model/HealthReporting.hpp"
#include "model/InputSettings.hpp"
#include "model/LiveScoreLoop.hpp"
#include "model/LocalScoring.hpp"
#include "model/OperatorNotices.hpp"
#include "model/OutputControl.hpp"
#include "model/PreflightChecks.hpp"
#include "model/ProgramState.hpp"
#include "model/QuelvoModelDependencies.hpp"
#include "model/RecordingStorageState.hpp"
#include "model/ReplayControls.hpp"
#include "model/ScoreboardFreezeMarks.hpp"
#include "model/ScoringRehearsals.hpp"
#include "model/YouTubeControl.hpp"
#include "platform/PowerState.hpp"
#include "platform/SystemDescription.hpp"

// The model's diagnostics: its samples, the problem report and the support file, and the
// health operations they and the health history read.

namespace quelvo {
namespace {

// An uptime of the main executor's clock in seconds, as the health records count it.
std::optional<double> secondsOf(const std::optional<Nanoseconds>& uptime) {
    if (!uptime) return std::nullopt;
    return toSeconds(*uptime);
}

}  // namespace

Nanoseconds QuelvoModel::uptime() const {
    return deps_.main.clock().now();
}

void QuelvoModel::appendDiagnosticSample(WallTime now) {
    healthHistory_.update(now, uptime());
    if (SchoolHealthReporter* reporter = health_.schoolHealthReporter()) reporter->tick(now, false);
    diagnostics_.appendSpaced(uptime(), [&] { return takeDiagnosticSample(now); });
}

void QuelvoModel::reportProblem() {
    if (!healthHistory_.active().get()) return exportDiagnostics();
    const std::int64_t incident = ++health_.healthIncidentSequence;
    const Nanoseconds at = uptime();
    QuelvoHealthOperations operations = healthOperations(toSeconds(at));
    operations.incidentSequence = incident;
    const WallTime now = deps_.wallClock->now();
    const BroadcastHealthSample sample = healthHistory_.takeSample(now, at, operations);
    if (BroadcastHealthJournal* journal = health_.healthJournal()) journal->append(sample);
    DiagnosticSample marked = takeDiagnosticSample(now);
    marked.operations = operations;
    diagnostics_.append(std::move(marked), at);
    SchoolHealthReporter* reporter = health_.schoolHealthReporter();
    if (reporter) reporter->append(sample.point(healthHistory_.freeDiskBytes()));
    if (reporter && reporter->reportIncident(now)) return;
    health_.noteProblemSavedLocally(problemSavedLocally);
    exportDiagnostics();
}

void QuelvoModel::markScoreboardFreeze() {
    if (!content_.diagnosticsEnabled()) return;
    const WallTime now = deps_.wallClock->now();
    freezeMarks_.mark(now);
    DiagnosticSample sample = takeDiagnosticSample(now);
    sample.operations.reset();
    diagnostics_.append(std::move(sample), uptime());
    healthHistory_.forceNextSample();
    healthHistory_.update(now, uptime());
}

void QuelvoModel::flushBroadcastHealthForQuit(std::function<void()> done) {
    healthHistory_.flushForQuit(deps_.wallClock->now(), std::move(done));
}

std::int64_t QuelvoModel::healthReportsPendingWrites() const {
    const SchoolHealthReporter* reporter = health_.existingReporter();
    return reporter ? reporter->pendingWrites() : 0;
}

QuelvoHealthOperations QuelvoModel::healthOperations(double at) const {
    const EngineStatus& status = programState_.status().get();
    HealthOperationsSnapshot snapshot;
    snapshot.running = status.running;
    snapshot.recording = status.recording;
    snapshot.finalizing = status.finalizing;
    snapshot.targetVideoBitrate = output_.publisherStatus()->targetVideoBitrate;
    snapshot.scoreReadStartedUptime = secondsOf(scores_.scoreReadStartedUptime);
    snapshot.scoreLastSuccessUptime = secondsOf(scores_.scoreLastSuccessUptime);
    snapshot.scoreRoute = scores_.diagnostics().route;
    snapshot.scoreDelayed = scores_.diagnostics().delayed;
    snapshot.healthReportGameID = health_.healthReportGameID();
    snapshot.controllerClockPath = clocks_.controllerClockPath().get();
    snapshot.scoreboardDiagnosticsEnabled = content_.diagnosticsEnabled();
    snapshot.clockReceivedUptime = clocks_.clockReceivedUptime;
    snapshot.lowPowerMode = power_.current().lowPowerMode;
    snapshot.scoreQueueHealth = scoreQueueHealth_.get();
    return snapshot.operations(at);
}

DiagnosticSample QuelvoModel::takeDiagnosticSample(WallTime at) const {
    return DiagnosticSample::take(at, programState_.status().get(), output_.publisherStatus().get(),
                                  scores_.diagnostics(), scoreboardDiagnosticSnapshot(at),
                                  healthOperations(toSeconds(uptime())));
}

std::optional<ScoreboardDiagnosticSnapshot> QuelvoModel::scoreboardDiagnosticSnapshot(
    WallTime now) const {
    if (!content_.diagnosticsEnabled()) return std::nullopt;
    ScoreboardDiagnosticSnapshot::Source source;
    source.receivedScoreboardValues = scores_.receivedScoreboardValues;
    source.submittedScoreboardTrace = content_.submittedTrace();
    source.status = &programState_.status().get();
    source.scoreReadStartedUptime = secondsOf(scores_.scoreReadStartedUptime);
    source.lastSuccessAt = scores_.diagnostics().lastSuccessAt;
    source.controllerClockPath = clocks_.controllerClockPath().get();
    source.scoreboardFreezeMarks = freezeMarks_.scoreboardFreezeMarks().get();
    source.scoreboardLastFreezeMark = freezeMarks_.scoreboardLastFreezeMark().get();
    return ScoreboardDiagnosticSnapshot::take(source, toSeconds(uptime()), now);
}

BetaDiagnosticReport QuelvoModel::diagnostics(WallTime now) const {
    BetaDiagnosticReport report;
    report.createdAt = now;
    report.version = deps_.info.string("CFBundleShortVersionString").value_or("development");
    report.build = deps_.info.string("CFBundleVersion").value_or("development");
    report.operatingSystem = SystemDescription::operatingSystem();
    report.architecture = SystemDescription::architecture();
    report.memoryGB =
        BetaDiagnosticReport::memoryGigabytes(SystemDescription::physicalMemoryBytes());
    report.cameraPermission = CaptureAuthorizations::status(captureAuthorizations_.camera);
    report.microphonePermission = CaptureAuthorizations::status(captureAuthorizations_.microphone);
    report.channel = BetaDiagnosticReport::channelOf(deps_.info.string("QuelvoReleaseChannel"));
    report.freeRecordingDiskGB = freeRecordingDiskGB();
    return report;
}

std::optional<std::int64_t> QuelvoModel::freeRecordingDiskGB() const {
    if (!storage_.storageChecked().get() || !storage_.storageSpace()->availableBytes) {
        return std::nullopt;
    }
    return *storage_.storageSpace()->availableBytes / 1'000'000'000;
}

BetaDiagnosticReport QuelvoModel::diagnostics() const {
    const WallTime now = deps_.wallClock->now();
    BetaDiagnosticReport report = diagnostics(now);
    report.samples = diagnostics_.reportSamples(takeDiagnosticSample(now));
    return report;
}

void QuelvoModel::exportDiagnostics() {
    if (!deps_.fileChooser) return;
    // Read again while the panel is open: the report says how much space there is then.
    storage_.refreshStorage();
    FileChooser::Request request{
        content_.diagnosticsEnabled() ? privateExportMessage : exportMessage,
        {"application/json"},
        true,
        BetaDiagnosticReport::fileName,
        "Save Diagnostics"};
    deps_.fileChooser->chooseFile(
        std::move(request), [weak = weak_from_this()](std::optional<std::filesystem::path> path) {
            auto model = weak.lock();
            if (!model || !path || path->empty()) return;
            const BetaDiagnosticReport report = model->diagnostics();
            try {
                report.write(*path);
                model->notices_.post(NoticeSource::diagnostics, BetaDiagnosticReport::savedNotice);
            } catch (const std::exception&) {
                model->notices_.post(NoticeSource::diagnostics, BetaDiagnosticReport::failedNotice);
            }
        });
}

}  // namespace quelvo
