/*
 * Gathers health points of a school session into reports, stores them in the outbox and delivers
 * them from there. append, finish, reportIncident and tick lead to flush, which turns the samples
 * into a report and lines it up for writeChain. Once an entry is stored, written calls tick, which
 * starts a deliveryRun if none is active and one is due or forced. At most one write chain and one
 * delivery run exist at a time, guarded by `writing_` and `draining_`. Both are spawned on
 * `deps_.main` and share the reporter's members, so they look at the stop token after waiting,
 * before they use those members again.
 */
#include "schoolhealth/SchoolHealthReporter.hpp"

#include <algorithm>
#include <utility>

#include "organization/QuelvoOrganizationVault.hpp"
#include "platform/UserFolders.hpp"

namespace quelvo {

std::string SchoolHealthReporter::hostArchitecture() {
#if defined(__x86_64__)
    return "x86_64";
#elif defined(__aarch64__)
    return "arm64";
#else
    return "unknown";
#endif
}

std::filesystem::path SchoolHealthReporter::standardRoot() {
    return UserFolders::dataFolder() / "zorvanta-quelvo" / "HealthOutbox";
}

std::string SchoolHealthReporter::buildOf(const InfoDictionary& info) {
    return info.string("CFBundleVersion").value_or("0");
}

// Missing settings leave reporting off. Scopes that cannot be read become an empty list, with
// which inScope accepts no entry, so nothing is delivered.
void SchoolHealthReporter::configure(const InfoDictionary& info) {
    enabled = info.boolean("QuelvoHealthReportingEnabled").value_or(false);
    try {
        scopes = QuelvoOrganizationScope::read(info);
    } catch (const std::exception&) {
        scopes.clear();
    }
}

// The outbox takes its folder from `deps_`, as the argument has been moved from; `deps_` must
// therefore be declared before `outbox_`.
SchoolHealthReporter::SchoolHealthReporter(Dependencies dependencies)
    : deps_(std::move(dependencies)), outbox_(deps_.root, outboxBudget) {}

SchoolHealthReporter::~SchoolHealthReporter() {
    tasks_.request_stop();
}

void SchoolHealthReporter::afterWrites(Work done) {
    if (pendingWrites_ == 0) {
        // Posted even when nothing is pending, so `done` never runs inside this call.
        deps_.main.post(std::move(done));
    } else {
        afterWrites_.push_back(std::move(done));
    }
}

void SchoolHealthReporter::begin(const std::optional<QuelvoOrganizationScope>& scope,
                                 std::optional<Uuid> gameID, SystemTime now) {
    if (!enabled || !scope || scope->binding.kind != QuelvoOrganizationBinding::Kind::schools) {
        // Without a school scope the session ends with no last report, and samples not yet flushed
        // are dropped.
        session_.reset();
        return;
    }
    if (session_) finish(now, "finished");
    // Comes after finish, whose flush can mark an entry of the old session. The new session starts
    // with no marked entry.
    markedItemID_.reset();
    session_ = Session{Uuid::random(), *scope, gameID, now, 0, {}, std::nullopt, now};
    tick(now, false);
}

void SchoolHealthReporter::append(QuelvoHealthPoint point) {
    if (!session_) return;
    // Time and incident flag are taken now, because the point is moved away below.
    const SystemTime at = point.at;
    const bool incident = point.isIncident();
    session_->samples.push_back(point);
    // Kept apart from the samples, which flush empties, so that finish still has a point to
    // report.
    session_->lastPoint = std::move(point);
    // An incident's report is made by reportIncident, which the problem report calls next.
    if (incident) return;
    if (session_->samples.size() >= pointsPerReport) flush("running", at, false);
    tick(at, false);
}

void SchoolHealthReporter::finish(SystemTime now, const std::string& state) {
    // A report needs at least one sample. If the last flush took them all, the last point is sent
    // again to carry the final state, with its incident number cleared because an earlier report
    // already had it. A session that never got a point makes no report.
    if (session_ && session_->samples.empty() && session_->lastPoint) {
        QuelvoHealthPoint last = *session_->lastPoint;
        if (last.operations) last.operations->incidentSequence = 0;
        session_->samples.push_back(std::move(last));
    }
    flush(state, now, false);
    session_.reset();
}

bool SchoolHealthReporter::reportIncident(SystemTime now) {
    if (!session_ || !enabled) return false;
    tellIncident(savingMarker);
    flush("running", now, true);
    return true;
}

void SchoolHealthReporter::tick(SystemTime now, bool force) {
    if (!enabled) return;
    if (session_ && now - session_->lastFlush >= reportInterval) flush("running", now, false);
    if (draining_) {
        // A forced request during a run is not lost: the latest time is kept and endRun starts
        // another run for it. An unforced one is dropped.
        if (force) drainRequestedAt_ = std::max(drainRequestedAt_.value_or(now), now);
        return;
    }
    if (!force && lastDrain_ && now - *lastDrain_ < deliveryInterval) return;
    // Set before the run is spawned, so that a further tick cannot start a second one. The
    // delivery interval counts from the start of a run, not from its end.
    draining_ = true;
    lastDrain_ = now;
    const std::stop_token stop = tasks_.get_token();
    spawn(
        deps_.main, deliveryRun(now, stop), [](quelvo::Outcome<void>) {}, stop);
}

void SchoolHealthReporter::flush(const std::string& state, SystemTime now, bool force) {
    if (!session_ || session_->samples.empty()) return;
    Session& session = *session_;
    // The exchange leaves the session with an empty list for the next report. Reports of one
    // session are numbered 0, 1, 2 and so on, which is also how the outbox orders those of the
    // same second.
    QuelvoHealthReport report(session.id, session.gameID, session.sequence, session.startedAt,
                              state, deps_.build, deps_.architecture,
                              std::exchange(session.samples, {}));
    ++session.sequence;
    session.lastFlush = now;
    const bool incident = report.containsIncident();
    QuelvoHealthOutbox::Item item(session.scope.server, session.scope.binding, std::move(report),
                                  now);
    if (incident) markedItemID_ = item.id;
    ++pendingWrites_;
    // A final state forces delivery just as an incident does, without waiting for the interval.
    writes_.push_back(Write{std::move(item), now, force || state != "running"});
    // The running chain picks up the new write itself, as it tests the list again after each one.
    if (writing_) return;
    writing_ = true;
    const std::stop_token stop = tasks_.get_token();
    spawn(
        deps_.main, writeChain(stop), [](quelvo::Outcome<void>) {}, stop);
}

// One write after the other, in the order the reports were made.
Task<void> SchoolHealthReporter::writeChain(std::stop_token stop) {
    while (!writes_.empty()) {
        const Write write = writes_.front();
        bool queued = true;
        try {
            Task<void> enqueued = outbox_.enqueue(write.item);
            co_await std::move(enqueued);
        } catch (const TaskCancelled&) {
            throw;
        } catch (...) {
            // The report is given up, but the chain goes on with the next one.
            queued = false;
        }
        if (stop.stop_requested()) co_return;
        writes_.pop_front();
        written(write, queued);
    }
    // No wait lies between finding the list empty and this line, so no report can slip in and be
    // left without a chain.
    writing_ = false;
}

void SchoolHealthReporter::written(const Write& write, bool queued) {
    const bool marked = markedItemID_ == write.item.id;
    if (queued) {
        if (marked) tellIncident(savedLocally);
        // Runs only after the entry is on disk, so the delivery it may start can find it.
        tick(write.now, write.forceTick);
    } else {
        if (marked) tellIncident(notQueued);
        tellIssue(std::string(queueIssue));
    }
    // Failed writes count down too, so waiting callbacks are not held up by them. With two writes
    // pending, the first returns here and the second posts the callbacks.
    if (--pendingWrites_ > 0) return;
    for (Work& done : std::exchange(afterWrites_, {})) deps_.main.post(std::move(done));
}

namespace {

// The newest entry, then the oldest of the rest.
std::vector<QuelvoHealthOutbox::Item> batchOf(std::vector<QuelvoHealthOutbox::Item> pending,
                                              std::size_t oldest) {
    std::vector<QuelvoHealthOutbox::Item> batch;
    if (pending.empty()) return batch;
    batch.push_back(std::move(pending.back()));
    pending.pop_back();
    const std::size_t count = std::min(oldest, pending.size());
    for (std::size_t i = 0; i < count; ++i) batch.push_back(std::move(pending[i]));
    return batch;
}

}  // namespace

Task<void> SchoolHealthReporter::deliveryRun(SystemTime now, std::stop_token stop) {
    bool failed = false;
    try {
        Task<std::vector<QuelvoHealthOutbox::Item>> listing = outbox_.pending(now);
        std::vector<QuelvoHealthOutbox::Item> pending = co_await std::move(listing);
        if (stop.stop_requested()) co_return;
        for (QuelvoHealthOutbox::Item& item : batchOf(std::move(pending), oldestPerRun)) {
            // The scope check comes first: an edited entry never gets a token sent elsewhere.
            if (!enabled || !inScope(item)) continue;
            const Uuid id = item.id;
            Task<Outcome> delivering = deliver(std::move(item));
            const Outcome outcome = co_await std::move(delivering);
            if (stop.stop_requested()) co_return;
            // Both a sent report and one refused because reporting is off leave the outbox.
            // Outcome::keep leaves the entry for a later run, until it expires.
            if (outcome != Outcome::keep) {
                Task<void> removing = outbox_.remove(id);
                co_await std::move(removing);
                if (stop.stop_requested()) co_return;
            }
            if (markedItemID_ == id && outcome != Outcome::keep) {
                tellIncident(outcome == Outcome::sent ? markerSent : reportingOffText);
            }
            // A forced request has come in meanwhile. Stopping here lets endRun begin a run with a
            // fresh listing, which puts the newest entry first.
            if (drainRequestedAt_) break;
        }
    } catch (const TaskCancelled&) {
        throw;
    } catch (...) {
        // The first error ends the run, and the entries not yet handled remain in the outbox.
        failed = true;
    }
    if (stop.stop_requested()) co_return;
    endRun(now, failed);
}

void SchoolHealthReporter::endRun(SystemTime now, bool failed) {
    tellIssue(failed ? std::optional<std::string>(waitingIssue) : std::nullopt);
    // Must be cleared before tick, which would otherwise only note the request again. The exchange
    // clears the request as well, or the new run would stop after its first delivery.
    draining_ = false;
    if (!drainRequestedAt_) return;
    const SystemTime requested = std::max(*std::exchange(drainRequestedAt_, std::nullopt), now);
    tick(requested, true);
}

bool SchoolHealthReporter::inScope(const QuelvoHealthOutbox::Item& item) const {
    return std::any_of(scopes.begin(), scopes.end(), [&](const QuelvoOrganizationScope& scope) {
        return scope.binding == item.binding && scope.server.text() == item.server.text();
    });
}

Task<SchoolHealthReporter::Outcome> SchoolHealthReporter::deliver(QuelvoHealthOutbox::Item item) {
    if (!deps_.delivery) {
        Task<Outcome> delivering = deliverToService(std::move(item));
        co_return co_await std::move(delivering);
    }
    Task<bool> delivered = deps_.delivery(std::move(item));
    // A delivery supplied from outside can only say yes or no, so it never reports that reporting
    // is off.
    co_return co_await std::move(delivered) ? Outcome::sent : Outcome::keep;
}

Task<SchoolHealthReporter::Outcome> SchoolHealthReporter::deliverToService(
    QuelvoHealthOutbox::Item item) {
    // Captures copies, because the vault is read on a worker.
    auto load = [storage = deps_.credentials, server = item.server, binding = item.binding] {
        return QuelvoOrganizationVault(*storage).load(server, binding);
    };
    const std::optional<QuelvoOrganizationCredential> credential =
        co_await onPool(deps_.workers, std::move(load));
    if (!credential || !credential->holds(QuelvoOrganizationCapability::broadcastControl)) {
        co_return Outcome::keep;
    }
    const QuelvoOrganizationClient client(item.server, item.binding, deps_.transport,
                                          deps_.wallClock);
    Task<QuelvoHealthPolicy> asking = client.healthPolicy(*credential);
    const QuelvoHealthPolicy policy = co_await std::move(asking);
    // The policy is asked before the upload, so no report is sent to an organization that has
    // turned reporting off.
    if (!policy.enabled) co_return Outcome::reportingOff;
    std::optional<QuelvoHealthReport> report = item.report.negotiated(policy);
    if (!report) co_return Outcome::keep;
    Task<QuelvoHealthReceipt> uploading = client.uploadHealth(*credential, std::move(*report));
    const QuelvoHealthReceipt receipt = co_await std::move(uploading);
    // Reporting can be turned off between the policy and the upload, so the receipt is checked for
    // it as well.
    if (!receipt.enabled) co_return Outcome::reportingOff;
    co_return receipt.accepted ? Outcome::sent : Outcome::keep;
}

void SchoolHealthReporter::tellIncident(const char* text) {
    if (incidentStatus) incidentStatus(text);
}

void SchoolHealthReporter::tellIssue(std::optional<std::string> text) {
    if (issue) issue(std::move(text));
}

}  // namespace quelvo
