/*
 * Runs a relay test from code entry to timed sending. Loading resolves the code to a session; a
 * check or a start then resolves it again and tests inputs and disk, and a start goes on to
 * record, publish and arm a deadline. Work that waits carries the session revision, and a start
 * also its ticket, so that results overtaken by a newer load or a stop are discarded. The client
 * is shared by these steps and replaced by each load that finds the approval in place.
 */
#include "model/RelayTest.hpp"

#include <algorithm>
#include <chrono>
#include <functional>
#include <utility>

#include "base/QuelvoError.hpp"
#include "model/FailureMessage.hpp"
#include "model/TaskOutcome.hpp"
#include "relay/RelayPairingError.hpp"
#include "relay/RelayPublishTargets.hpp"
#include "relay/RelaySettings.hpp"

namespace quelvo {
namespace {

// A start that found its revision replaced while it waited.
struct RevisionReplaced {};

std::exception_ptr approvalRequired() {
    return std::make_exception_ptr(
        RelayContributionFailure(RelayContributionError::approvalRequired));
}

}  // namespace

// The setup is invalid in two cases: reading the configuration throws, or there is none although
// the bundle identifier is that of the pairing-test build. In other builds a missing configuration
// is normal.
RelayTestSetup RelayTestSetup::read(RelayTestPairing* pairing, const InfoDictionary& info) {
    RelayTestSetup setup;
    try {
        if (pairing) setup.configuration = pairing->readConfiguration(info);
    } catch (...) {
        setup.configuration.reset();
        setup.configurationInvalid = true;
        return setup;
    }
    setup.configurationInvalid = !setup.configuration && info.string("CFBundleIdentifier") ==
                                                             relay::pairingTestBundleIdentifier;
    return setup;
}

RelayTest::RelayTest(Dependencies dependencies) : deps_(dependencies) {}

RelayTest::~RelayTest() {
    loadTask_.request_stop();
    deadlineTask_.request_stop();
}

// Everything belonging to the previous test is stopped and cleared before the code is looked at,
// so a wrong code also ends the test that was loaded.
void RelayTest::load(const std::string& code) {
    BroadcastState& broadcast = deps_.broadcast;
    cancelDeadline();
    deps_.publisher.stop();
    loadTask_.request_stop();
    // A stop source stays stopped once asked, so the new load needs a fresh one.
    loadTask_ = std::stop_source();
    // The previous load is retired with its flag, whatever this one does.
    deps_.loading.setGameLoading(false);
    if (client_) client_->invalidate();
    deps_.loading.cancel();
    const Uuid revision = broadcast.sessionRevision();
    broadcast.forgetRelayTest();
    deps_.loading.forgetGame();
    deps_.content.clearScoreboard();
    deps_.engine.setRecordingGame(std::nullopt);
    deps_.notice.clear();
    deps_.checks.reset(PreflightChecks::relayChecksPending);
    deps_.scores.setScoreStatus("Local test overlay only \u2014 no live scoring");
    const auto& configuration = deps_.setup.configuration;
    // A missing configuration or pairing gets the same answer as a wrong code.
    if (!configuration || !deps_.pairing || code != configuration->code) {
        deps_.notice.post(wrongCode);
        return;
    }
    deps_.loading.setGameLoading(true);
    spawn(
        deps_.main, resolveTest(revision, *configuration), [](Outcome<void>) {},
        loadTask_.get_token());
}

// The arguments are taken by value because the task runs on after load has returned.
Task<void> RelayTest::resolveTest(Uuid revision, RelayOperatorConfiguration configuration) {
    BroadcastState& broadcast = deps_.broadcast;
    std::exception_ptr failure;
    try {
        const std::optional<std::string> scope =
            deps_.pairing->pairedScope(configuration.contribution.control());
        // An approval for another scope counts as no approval.
        if (!scope || *scope != configuration.scopeID) std::rethrow_exception(approvalRequired());
        client_ = deps_.pairing->makeClient(configuration.contribution, configuration.scopeID);
        // This copy keeps the client alive through the wait even if forget resets client_
        // meanwhile.
        std::shared_ptr<RelayTestClient> client = client_;
        RelayResolvedSession session = co_await client->resolve(configuration.code);
        // A replaced load leaves without touching the loading flag, which may by now belong to its
        // successor.
        if (!current(revision)) co_return;
        broadcast.loadRelayTest(session);
        deps_.engine.setRecordingGame(RecordingManifest::GameIdentity{
            session.sessionID, session.code, "RELAY TEST \u2014 " + session.title, ""});
        deps_.loading.setGameLoading(false);
        co_return;
    } catch (const TaskCancelled&) {
        // Cancellation posts no notice; the load that caused it has already lowered the flag.
        throw;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!current(revision)) co_return;
    deps_.notice.post(relayFailure(failure));
    deps_.loading.setGameLoading(false);
}

// Besides healthy devices, this needs the test tone off and the selected inputs to be the ones
// applied, so a selection still pending is refused.
void RelayTest::requireRelayInputs() const {
    const EngineStatus& status = deps_.program.status().get();
    const InputSettings& inputs = deps_.inputs;
    const bool ready =
        status.running && status.cameraHealthy && status.audioHealthy &&
        !inputs.videoID()->empty() && !inputs.audioID()->empty() && !inputs.testTone().get() &&
        inputs.inputSelection() == inputs.appliedInputs() && inputs.pipReadyForChecks();
    if (!ready) throw QuelvoError(inputsNotReady);
}

Task<void> RelayTest::verifyRelayAssignment(RelayResolvedSession session, Uuid revision) {
    if (!client_) std::rethrow_exception(approvalRequired());
    std::shared_ptr<RelayTestClient> client = client_;
    const RelayResolvedSession fresh = co_await client->resolve(session.code);
    // Read after the wait, so the comparison uses the session loaded now, not the one loaded when
    // the check began.
    const auto& loaded = deps_.broadcast.relaySession().get();
    if (!current(revision) || fresh.sessionID != session.sessionID ||
        fresh.inputID != session.inputID || fresh.code != session.code || !loaded ||
        loaded->sessionID != session.sessionID) {
        throw QuelvoError(assignmentChanged);
    }
    requireRelayInputs();
}

Task<void> RelayTest::checkRecordingDisk() {
    // The folder is made first, so the space reader gets a path that exists.
    co_await deps_.storage.createRecordingRoot();
    co_await deps_.storage.requireRecordingSpace();
}

Task<void> RelayTest::checkAll(RelayResolvedSession session, Uuid revision) {
    // Fails at once on unready inputs, before any network wait; verifyRelayAssignment tests them
    // again afterwards, since they can change meanwhile.
    requireRelayInputs();
    co_await verifyRelayAssignment(std::move(session), revision);
    co_await checkRecordingDisk();
}

Task<void> RelayTest::check(RelayResolvedSession session, Uuid revision) {
    const Outcome<void> checked = co_await outcomeOf(checkAll(std::move(session), revision));
    const std::exception_ptr& failure = checked.error();
    // A result for a replaced revision is dropped, whether pass or fail, so it cannot mark the
    // newer session's checks.
    if (!current(revision)) co_return;
    if (failure) {
        deps_.checks.fail(relayFailure(failure));
        co_return;
    }
    deps_.checks.pass(checksPassed);
}

Task<void> RelayTest::start(RelayResolvedSession session, Uuid revision,
                            OutputControl::StartTicket ticket) {
    if (!client_ || !deps_.setup.configuration) co_return;
    const Outcome<void> sent = co_await outcomeOf(send(session, revision, ticket));
    const std::exception_ptr& failure = sent.error();
    // A stop, cleanup or load retired the start and has said so itself.
    if (!failure || !deps_.output.current(ticket)) co_return;
    // The earlier pass is withdrawn because the start has just shown that it no longer holds.
    deps_.checks.withdraw();
    deps_.notice.post(relayFailure(failure));
}

// The order matters: the assignment and disk are confirmed, then the archive starts, and only with
// it running does anything go to the relay.
Task<void> RelayTest::send(RelayResolvedSession session, Uuid revision,
                           OutputControl::StartTicket ticket) {
    co_await verifyRelayAssignment(session, revision);
    co_await checkRecordingDisk();
    // Named first: g++ 12 miscompiles this await inside the condition here.
    const bool recording = co_await deps_.output.startArchive(ticket);
    if (!recording) throw QuelvoError(archiveDidNotStart);
    // Thrown rather than returned, so that start treats it as a failure as long as the ticket is
    // still current.
    if (!current(revision)) throw RevisionReplaced();
    // Starting the archive was another wait, so inputs and ticket are tested once more. Nothing
    // waits from here to armDeadline, so sending does not begin without its time limit.
    requireRelayInputs();
    if (!deps_.output.current(ticket)) co_return;
    contribute(session);
    armDeadline(deps_.setup.configuration->maximumSeconds);
}

// The targets hold the client, so it lives as long as the publisher asks it for grants.
void RelayTest::contribute(const RelayResolvedSession& session) {
    RelayPublishTargets targets(*client_, session.code, session.sessionID, session.inputID);
    deps_.publisher.start(
        [client = client_, targets = std::move(targets)](
            std::function<void(Outcome<PublishTarget>)> done) { targets(std::move(done)); });
}

void RelayTest::armDeadline(int maximumSeconds) {
    // Cancelling clears the remaining seconds, so it has to come before the new value is assigned.
    cancelDeadline();
    const Nanoseconds deadline = deps_.continuousClock.now() + std::chrono::seconds(maximumSeconds);
    relaySecondsRemaining_.assign(maximumSeconds);
    spawn(
        deps_.main, runDeadline(deadline), [](Outcome<void>) {}, deadlineTask_.get_token());
}

// Ticks on the executor's clock and measures on the one that counts suspend, so a machine that
// slept through the limit stops sending as soon as it wakes.
Task<void> RelayTest::runDeadline(Nanoseconds deadline) {
    using std::chrono::seconds;
    while (deps_.continuousClock.now() < deadline) {
        co_await sleepFor(seconds(1));
        const Nanoseconds left = deadline - deps_.continuousClock.now();
        // Rounded down and held at zero: 838.9 seconds left shows 838, while 0.2 seconds past the
        // limit would floor to -1 and shows 0.
        relaySecondsRemaining_.assign(
            static_cast<int>(std::max<std::int64_t>(0, std::chrono::floor<seconds>(left).count())));
    }
    deps_.output.stopPublishing();
    deps_.notice.post(safetyStop);
}

void RelayTest::cancelDeadline() {
    deadlineTask_.request_stop();
    deadlineTask_ = std::stop_source();
    relaySecondsRemaining_.assign(std::nullopt);
}

// The client is invalidated but kept, unlike in forget, after which a start returns at once and a
// check fails for lack of approval.
void RelayTest::sendingStopped() {
    cancelDeadline();
    if (client_) client_->invalidate();
}

void RelayTest::forget() {
    loadTask_.request_stop();
    loadTask_ = std::stop_source();
    sendingStopped();
    client_.reset();
}

// Only a missing approval gets the access text as its fallback; other errors get the general relay
// text.
std::string RelayTest::relayFailure(const std::exception_ptr& error) {
    const bool approval =
        codeOf<RelayContributionError>(error) == RelayContributionError::approvalRequired;
    return failureMessage(error, approval ? accessNotConfirmed : relayUnavailable);
}

}  // namespace quelvo
