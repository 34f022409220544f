/*
 * Gathers the model's state into diagnostic samples and support reports, and hands them to the
 * ring, the health history, the school reporter or a file. The samples pass through takeSample,
 * which joins program, publisher and score state with the scoreboard trace and the health
 * operations. Wall time stamps the records, while ages and spacing run on the main executor's
 * uptime, so the two clocks must not be mixed. The parts it reads are held by reference and have
 * to outlive it. Exporting finishes in a later callback, once the file panel answers.
 */
#include "model/QuelvoModelDiagnostics.hpp"

#include <exception>
#include <functional>
#include <utility>

#include "diagnostics/DiagnosticRing.hpp"
#include "diagnostics/HealthOperationsSnapshot.hpp"
#include "diagnostics/ScoreQueueHealth.hpp"
#include "model/BroadcastHealthHistory.hpp"
#include "model/CaptureAuthorizations.hpp"
#include "model/ContentControls.hpp"
#include "model/FileChooser.hpp"
#include "model/GameClockSources.hpp"
#include "model/HealthAttribution.hpp"
#include "model/HealthReporting.hpp"
#include "model/LiveScoreLoop.hpp"
#include "model/OutputControl.hpp"
#include "model/ProgramControl.hpp"
#include "model/RecordingStorageState.hpp"
#include "model/ScoreboardFreezeMarks.hpp"
#include "platform/InfoDictionary.hpp"
#include "platform/PowerState.hpp"
#include "platform/SystemDescription.hpp"
#include "platform/WeakOwner.hpp"

namespace quelvo {
namespace {

// An uptime of the main executor's clock in seconds, as the health records count it.
std::optional<double> secondsOf(const std::optional<Nanoseconds>& uptime) {
    // An absent uptime stays absent, so that "not yet happened" is not read as zero seconds after
    // the clock's start.
    if (!uptime) return std::nullopt;
    return toSeconds(*uptime);
}

}  // namespace

// The shared pointer's deleter does nothing, so it owns no object and only gives weak references
// something to watch. It expires with this object's members. It also points at this very address,
// which is why the class must not be copied.
QuelvoModelDiagnostics::QuelvoModelDiagnostics(Dependencies dependencies)
    : deps_(std::move(dependencies)), self_(this, [](QuelvoModelDiagnostics*) {}) {}

Nanoseconds QuelvoModelDiagnostics::uptime() const {
    return deps_.main.clock().now();
}

void QuelvoModelDiagnostics::appendSample(WallTime now) {
    deps_.healthHistory.update(now, uptime());
    if (SchoolHealthReporter* reporter = deps_.health.schoolHealthReporter())
        reporter->tick(now, false);
    // The sample is passed as a callable, so the ring can skip building it when the last one is
    // too recent. The history and the reporter above are brought up to date on each call all the
    // same.
    deps_.ring.appendSpaced(uptime(), [&] { return takeSample(now); });
}

void QuelvoModelDiagnostics::reportProblem() {
    // Without an active history no incident is counted and nothing goes to the ring; the operator
    // gets the export alone.
    if (!deps_.healthHistory.active().get()) return exportReport();
    const std::int64_t incident = deps_.health.countIncident();
    // One uptime serves the operations, the history sample and the ring entry, so the records of
    // this incident line up with each other.
    const Nanoseconds at = uptime();
    QuelvoHealthOperations operations = healthOperations(toSeconds(at));
    operations.incidentSequence = incident;
    const WallTime now = deps_.wallClock.now();
    const BroadcastHealthSample sample = deps_.healthHistory.takeSample(now, at, operations);
    if (BroadcastHealthJournal* journal = deps_.health.healthJournal()) journal->append(sample);
    DiagnosticSample marked = takeSample(now);
    // takeSample worked out operations of its own, without the incident number. They are replaced
    // by the set the history sample was given, so both records carry the same number.
    marked.operations = operations;
    deps_.ring.append(std::move(marked), at);
    SchoolHealthReporter* reporter = deps_.health.schoolHealthReporter();
    // The reporter gets the incident's sample before it is asked to report the incident in the
    // next step.
    if (reporter) reporter->append(sample.point(deps_.healthHistory.freeDiskBytes()));
    // A reporter that accepts the incident ends the matter here. With no reporter, or one that
    // answers false, the operator is told the problem is saved locally and the export opens.
    if (reporter && reporter->reportIncident(now)) return;
    deps_.health.noteProblemSavedLocally(problemSavedLocally);
    exportReport();
}

void QuelvoModelDiagnostics::markScoreboardFreeze() {
    if (!deps_.content.diagnosticsEnabled()) return;
    const WallTime now = deps_.wallClock.now();
    // The mark is counted before the sample is taken, because the sample's scoreboard snapshot
    // reads the marks. The other order would leave this freeze out of its own record.
    deps_.freezeMarks.mark(now);
    DiagnosticSample sample = takeSample(now);
    // The ring's entry for a freeze carries the scoreboard trace but no health operations.
    sample.operations.reset();
    deps_.ring.append(std::move(sample), uptime());
    // The force has to come before the update, which is the call that it is meant to affect.
    deps_.healthHistory.forceNextSample();
    deps_.healthHistory.update(now, uptime());
}

Task<void> QuelvoModelDiagnostics::flushHealthForQuit() {
    return deps_.healthHistory.flushForQuit(deps_.wallClock.now());
}

// The given time is in seconds of the main executor's uptime, the scale to which the score read
// and success times are converted here. Passing wall time would make them incomparable.
QuelvoHealthOperations QuelvoModelDiagnostics::healthOperations(double at) const {
    const EngineStatus& status = deps_.program.status().get();
    HealthOperationsSnapshot snapshot;
    snapshot.running = status.running;
    snapshot.recording = status.recording;
    snapshot.finalizing = status.finalizing;
    snapshot.targetVideoBitrate = deps_.output.publisherStatus()->targetVideoBitrate;
    snapshot.scoreReadStartedUptime = secondsOf(deps_.scores.scoreReadStartedUptime());
    snapshot.scoreLastSuccessUptime = secondsOf(deps_.scores.scoreLastSuccessUptime());
    snapshot.scoreRoute = deps_.scores.diagnostics().route;
    snapshot.scoreDelayed = deps_.scores.diagnostics().delayed;
    snapshot.healthReportGameID = deps_.health.healthReportGameID();
    snapshot.controllerClockPath = deps_.clocks.controllerClockPath().get();
    snapshot.scoreboardDiagnosticsEnabled = deps_.content.diagnosticsEnabled();
    snapshot.clockReceivedUptime = deps_.clocks.clockReceivedUptime();
    snapshot.lowPowerMode = deps_.power.current().lowPowerMode;
    // Null until attachScoreQueueHealth has been called. The snapshot borrows the pointer only for
    // this call, while the member keeps the object alive.
    snapshot.scoreQueueHealth = scoreQueueHealth_.get();
    return snapshot.operations(at);
}

DiagnosticSample QuelvoModelDiagnostics::takeSample(WallTime at) const {
    return DiagnosticSample::take(at, deps_.program.status().get(),
                                  deps_.output.publisherStatus().get(), deps_.scores.diagnostics(),
                                  scoreboardSnapshot(at), healthOperations(toSeconds(uptime())));
}

std::optional<ScoreboardDiagnosticSnapshot> QuelvoModelDiagnostics::scoreboardSnapshot(
    WallTime now) const {
    if (!deps_.content.diagnosticsEnabled()) return std::nullopt;
    ScoreboardDiagnosticSnapshot::Source source;
    source.receivedScoreboardValues = deps_.scores.receivedScoreboardValues();
    source.submittedScoreboardTrace = deps_.content.submittedTrace();
    // A borrowed pointer into the program's status, good for this call only; the source must not
    // be kept.
    source.status = &deps_.program.status().get();
    source.scoreReadStartedUptime = secondsOf(deps_.scores.scoreReadStartedUptime());
    source.lastSuccessAt = deps_.scores.diagnostics().lastSuccessAt;
    source.controllerClockPath = deps_.clocks.controllerClockPath().get();
    source.scoreboardFreezeMarks = deps_.freezeMarks.scoreboardFreezeMarks().get();
    source.scoreboardLastFreezeMark = deps_.freezeMarks.scoreboardLastFreezeMark().get();
    return ScoreboardDiagnosticSnapshot::take(source, toSeconds(uptime()), now);
}

BetaDiagnosticReport QuelvoModelDiagnostics::header(WallTime now) const {
    BetaDiagnosticReport report;
    report.createdAt = now;
    // A build whose info lacks the version or build entry reports "development" in its place.
    report.version = deps_.info.string("CFBundleShortVersionString").value_or("development");
    report.build = deps_.info.string("CFBundleVersion").value_or("development");
    report.operatingSystem = SystemDescription::operatingSystem();
    report.architecture = SystemDescription::architecture();
    report.memoryGB =
        BetaDiagnosticReport::memoryGigabytes(SystemDescription::physicalMemoryBytes());
    report.cameraPermission = CaptureAuthorizations::status(deps_.captureAuthorizations.camera);
    report.microphonePermission =
        CaptureAuthorizations::status(deps_.captureAuthorizations.microphone);
    report.channel = BetaDiagnosticReport::channelOf(deps_.info.string("QuelvoReleaseChannel"));
    report.freeRecordingDiskGB = deps_.storage.freeRecordingDiskGB();
    return report;
}

BetaDiagnosticReport QuelvoModelDiagnostics::report() const {
    // The header and the fresh last sample share this one reading of the clock, so the report's
    // creation time equals the time of its newest sample.
    const WallTime now = deps_.wallClock.now();
    BetaDiagnosticReport report = header(now);
    report.samples = deps_.ring.reportSamples(takeSample(now));
    return report;
}

void QuelvoModelDiagnostics::exportReport() {
    if (!deps_.fileChooser) return;
    // Read again while the panel is open: the report says how much space there is then.
    deps_.storage.refreshStorage();
    // The message follows the same switch that puts numeric scores into the samples, so the
    // operator is told of them before choosing a file. Change the two together.
    FileChooser::Request request{
        deps_.content.diagnosticsEnabled() ? privateExportMessage : exportMessage,
        {"application/json"},
        true,
        BetaDiagnosticReport::fileName,
        "Save Diagnostics"};
    // The answer may come after this object is gone. The binding goes through the weak owner
    // instead of capturing this, so a late answer finds nothing to call.
    deps_.fileChooser->chooseFile(
        std::move(request),
        WeakOwner<QuelvoModelDiagnostics>(self_).bind(
            [](QuelvoModelDiagnostics& diagnostics, std::optional<std::filesystem::path> path) {
                // No path, or an empty one, means that nothing was chosen: no file is written and
                // no notice appears.
                if (!path || path->empty()) return;
                diagnostics.writeReport(*path);
            }));
}

void QuelvoModelDiagnostics::writeReport(const std::filesystem::path& file) const {
    // The report is built after the path is chosen, so it shows the state at saving and not at the
    // opening of the panel.
    const BetaDiagnosticReport saved = report();
    try {
        saved.write(file);
        deps_.notice.post(BetaDiagnosticReport::savedNotice);
    } catch (const std::exception&) {
        deps_.notice.post(BetaDiagnosticReport::failedNotice);
    }
}

void QuelvoModelDiagnostics::attachScoreQueueHealth(
    std::shared_ptr<const ScoreQueueHealth> health) {
    // A second call replaces the first source, and null detaches it; samples taken afterwards read
    // the new one.
    scoreQueueHealth_ = std::move(health);
}

}  // namespace quelvo
