/*
 * Turns a periodic update into one history per recording folder: a new folder opens it, each
 * update while it is active takes a sample that is written only when due, and the end of recording
 * and publishing closes it. The journal and the reporter are both optional, so each is tested for
 * null before use. Closing the journal is asynchronous, and its completion returns to the main
 * executor to settle the saving flag.
 */
#include "model/BroadcastHealthHistory.hpp"

#include <utility>

#include "platform/WeakOwner.hpp"

namespace quelvo {

// The empty deleter makes self_ a handle without ownership. It exists so that weak pointers taken
// from it expire when this object is destroyed.
BroadcastHealthHistory::BroadcastHealthHistory(Dependencies dependencies)
    : deps_(std::move(dependencies)), self_(this, [](BroadcastHealthHistory*) {}) {}

BroadcastHealthHistory::~BroadcastHealthHistory() = default;

void BroadcastHealthHistory::update(WallTime now, Nanoseconds uptime) {
    const EngineStatus& status = deps_.program.status().get();
    // folder_ keeps its value after a close, so a recording still reported in the same folder does
    // not open a second history.
    if (status.recording && status.recordingDirectory && status.recordingDirectory != folder_) {
        begin(*status.recordingDirectory, now, uptime);
    }
    if (!active_.get()) return;
    const bool ended = broadcastEnded();
    // Taken before due() is asked, because that decision compares the sample's transition.
    const BroadcastHealthSample sample =
        takeSample(now, uptime, deps_.readings.operations(toSeconds(uptime)));
    if (due(sample, uptime, ended)) write(sample, uptime);
    // Closing comes after the write, so the history's last sample shows the stopped state.
    if (ended) finish(now, "finished");
}

void BroadcastHealthHistory::begin(const std::filesystem::path& folder, WallTime now,
                                   Nanoseconds uptime) {
    folder_ = folder;
    started_ = uptime;
    // With both marks empty, the first sample of the new history is due at once.
    lastSample_.reset();
    transition_.reset();
    active_.assign(true);
    deps_.health.beginHistory();
    if (BroadcastHealthJournal* journal = deps_.health.healthJournal()) {
        journal->begin(folder, deps_.readings.header(now), now);
    }
    if (SchoolHealthReporter* reporter = deps_.health.schoolHealthReporter()) {
        reporter->begin(deps_.health.healthReportScope(), deps_.health.healthReportGameID(), now);
    }
}

bool BroadcastHealthHistory::broadcastEnded() const {
    const EngineStatus& status = deps_.program.status().get();
    // Finalizing and a starting output both count as still running. Without these tests the
    // history could close while the archive is being completed, or before the publisher has left
    // "idle".
    return !status.recording && !status.finalizing &&
           deps_.output.publisherStatus()->state == "idle" && !deps_.output.outputStarting().get();
}

bool BroadcastHealthHistory::due(const BroadcastHealthSample& sample, Nanoseconds uptime,
                                 bool ended) const {
    // With no earlier sample the gap counts as the full 5 s. After that, a gap of 2 s writes only
    // if the transition differs from the last written one. At 0.5 s even a change waits, and a
    // later update still sees it if it lasts, since transition_ has not moved.
    const Nanoseconds gap = lastSample_ ? uptime - *lastSample_ : sampleSpacing;
    if (gap >= sampleSpacing || ended) return true;
    if (transition_ == sample.transition()) return false;
    return gap >= changeSpacing;
}

void BroadcastHealthHistory::write(const BroadcastHealthSample& sample, Nanoseconds uptime) {
    if (BroadcastHealthJournal* journal = deps_.health.healthJournal()) journal->append(sample);
    if (SchoolHealthReporter* reporter = deps_.health.schoolHealthReporter()) {
        reporter->append(sample.point(freeDiskBytes()));
    }
    // Both marks move only on a write, so spacing and change are measured from the last sample
    // written, not the last one taken.
    lastSample_ = uptime;
    transition_ = sample.transition();
}

BroadcastHealthSample BroadcastHealthHistory::takeSample(WallTime now, Nanoseconds uptime,
                                                         QuelvoHealthOperations operations) const {
    const Readings& readings = deps_.readings;
    return BroadcastHealthSample::take({.now = now,
                                        .elapsedSeconds = toSeconds(uptime - started_),
                                        .status = deps_.program.status().get(),
                                        .publisher = deps_.output.publisherStatus().get(),
                                        .scoreUpdates = readings.scoreUpdates(),
                                        .scoreboardTrace = readings.scoreboardTrace(),
                                        .mixingMuted = deps_.inputs.muted().get(),
                                        .ambientMuted = deps_.inputs.ambientMuted().get(),
                                        .power = readings.power(),
                                        .operations = std::move(operations)});
}

std::optional<std::int64_t> BroadcastHealthHistory::freeDiskBytes() const {
    // Until the storage has been checked the answer is empty, so an unread volume does not pass
    // for a measured one.
    if (!deps_.storage.storageChecked().get()) return std::nullopt;
    return deps_.storage.storageSpace()->availableBytes;
}

void BroadcastHealthHistory::finish(WallTime now, const std::string& state) {
    // A history closes once: after a normal end, a quit finds active_ false and does not replace
    // "finished" with "app_quit".
    if (!active_.get()) return;
    active_.assign(false);
    if (SchoolHealthReporter* reporter = deps_.health.schoolHealthReporter()) {
        reporter->finish(now, state);
    }
    BroadcastHealthJournal* journal = deps_.health.healthJournal();
    if (!journal) return;
    // A count instead of a flag, because a new history may begin and close before this completion
    // runs. With two closes under way, the first completion takes it from 2 to 1 and saving stays
    // true.
    ++closing_;
    saving_.assign(true);
    Executor& main = deps_.main;
    // The completion carries a weak handle and posts to main, so closing_ changes on the executor
    // the rest of the class uses. The executor is captured by reference and must outlive the
    // pending close.
    journal->finish(now, state, [owner = WeakOwner(std::weak_ptr(self_)), &main] {
        owner.post(main, [](BroadcastHealthHistory& history) {
            // Saving lasts while the close of an older history is still under way too.
            history.saving_.assign(--history.closing_ > 0);
        });
    });
}

Task<void> BroadcastHealthHistory::flushForQuit(WallTime now) {
    // This is a plain function, not a coroutine, so the close happens during the call and its
    // journal write is requested before written() asks for the flush.
    finish(now, "app_quit");
    return written(deps_.health.schoolHealthReporter(), deps_.health.healthJournal());
}

// A coroutine of its own, holding no part: the parts may go while it waits.
Task<void> BroadcastHealthHistory::written(SchoolHealthReporter* reporter,
                                           BroadcastHealthJournal* journal) {
    // Each stage starts when the one before ends: the reporter's writes, the journal's flush, then
    // done. A null reporter goes straight to the journal and a null journal completes right away,
    // so the waiting task is answered in those cases too.
    co_await completionOf<void>([reporter, journal](Completion<void> done) {
        auto flushJournal = [journal, done = std::move(done)] {
            const auto flushed = [done] { done(Outcome<void>()); };
            if (journal) return journal->flush(flushed);
            flushed();
        };
        if (!reporter) return flushJournal();
        reporter->afterWrites(std::move(flushJournal));
    });
}

}  // namespace quelvo
