/*
 * Keeps a journal of a broadcast's health in a folder, as an append-only history of lines plus a
 * summary that is rewritten from time to time. Public calls post their work to one queue, and the
 * open file, summary and previous sample are touched only by that work, so they need no lock but
 * rely on tasks running one at a time in order. The two sample counters are shared with callers
 * and guarded by lock_. After a failure the journal stays closed until the next begin.
 */
#include "healthhistory/BroadcastHealthJournal.hpp"

#include <exception>
#include <utility>

#include "healthhistory/BroadcastHealthEntry.hpp"
#include "outputs/RecordingStorageSpace.hpp"
#include "platform/AtomicFile.hpp"
#include "platform/FileError.hpp"
#include "platform/ThreadPriority.hpp"

namespace quelvo {
namespace {

std::optional<std::int64_t> recordingSpace(const std::filesystem::path& folder) {
    return RecordingStorageSpace::read(folder).availableBytes;
}

}  // namespace

BroadcastHealthJournal::BroadcastHealthJournal(Completion onFailure, Capacity capacity)
    : onFailure_(std::move(onFailure)),
      capacity_(capacity ? std::move(capacity) : Capacity(recordingSpace)) {
    // Background work: the media path's threads come first.
    queue_.post([] { ThreadPriority::lowerThisThread(); });
}

BroadcastHealthJournal::~BroadcastHealthJournal() = default;

void BroadcastHealthJournal::begin(std::filesystem::path folder, BetaDiagnosticReport metadata,
                                   WallTime now) {
    queue_.post([this, folder = std::move(folder), metadata = std::move(metadata), now] {
        beginOnQueue(folder, metadata, now);
    });
}

void BroadcastHealthJournal::append(BroadcastHealthSample sample) {
    {
        const std::lock_guard guard(lock_);
        // A caller is never held up by a slow disk: past the limit the sample is dropped and only
        // counted, and the count reaches the file with the next line written.
        if (pendingSamples_ > waitingLimit) {
            ++omittedSamples_;
            return;
        }
        // Counted before posting, so the worker's decrement cannot come first.
        ++pendingSamples_;
    }
    queue_.post([this, sample = std::move(sample)] {
        // Runs before the lock is taken, because writeSample itself locks lock_ through omitted().
        writeSample(sample);
        const std::lock_guard guard(lock_);
        --pendingSamples_;
    });
}

// The completion runs even when closing failed, after the failure callback, and also when no
// journal was open.
void BroadcastHealthJournal::finish(WallTime now, std::string state, Completion completion) {
    queue_.post([this, now, state = std::move(state), completion = std::move(completion)] {
        if (!close(state, now)) fail();
        completion();
    });
}

void BroadcastHealthJournal::flush(Completion completion) {
    queue_.post(std::move(completion));
}

std::int64_t BroadcastHealthJournal::pendingSamples() const {
    const std::lock_guard guard(lock_);
    return pendingSamples_;
}

std::int64_t BroadcastHealthJournal::omitted() const {
    const std::lock_guard guard(lock_);
    return omittedSamples_;
}

void BroadcastHealthJournal::beginOnQueue(const std::filesystem::path& folder,
                                          const BetaDiagnosticReport& metadata, WallTime now) {
    // A journal still open is closed first, and the omitted count is reset only afterwards, so the
    // closing line carries the old journal's total. If that closing fails, the new journal is not
    // started.
    if (!close("recording_changed", now)) return fail();
    {
        const std::lock_guard guard(lock_);
        omittedSamples_ = 0;
    }
    previous_.reset();
    // Makes the first sample save the summary: at elapsed 0 the difference is exactly one spacing,
    // which is not below it.
    lastSummaryElapsed_ = -summarySpacingSeconds;
    summary_ = BroadcastHealthSummary::opened(now);
    try {
        open_ = Open{folder, AppendOnlyFile::createNew(folder / historyFile)};
    } catch (const FileError&) {
        return fail();
    }
    try {
        // The new name must survive a crash as well as the lines in it.
        AtomicFile::syncFolder(folder);
        writeLine(BroadcastHealthEntry::start(now, metadata).line());
        saveSummary();
    } catch (const std::exception&) {
        fail();
    }
}

void BroadcastHealthJournal::writeSample(const BroadcastHealthSample& sample) {
    if (!open_) return;
    const std::optional<std::int64_t> freeDiskBytes = capacity_(open_->folder);
    const std::int64_t omittedNow = omitted();
    try {
        // The line goes to the history before the summary counts it, so a sample that could not be
        // written is not counted.
        writeLine(BroadcastHealthEntry::sampled(sample, freeDiskBytes, omittedNow).line());
    } catch (const std::exception&) {
        return fail();
    }
    if (summary_)
        summary_->count(sample, freeDiskBytes, omittedNow, previous_ ? &*previous_ : nullptr);
    // Updated before the spacing check, so that the next sample is compared with this one even
    // when no summary is saved.
    previous_ = sample;
    if (sample.elapsedSeconds - lastSummaryElapsed_ < summarySpacingSeconds) return;
    try {
        saveSummary();
        // Moves on only after a successful save, and by the sample's own elapsed time rather than
        // the wall clock.
        lastSummaryElapsed_ = sample.elapsedSeconds;
    } catch (const std::exception&) {
        fail();
    }
}

// Having nothing open counts as success. The line and the summary share one try block, so a failed
// line also skips the summary, and the file is let go either way.
bool BroadcastHealthJournal::close(const std::string& state, WallTime at) {
    if (!open_) return true;
    const std::int64_t omittedNow = omitted();
    bool written = true;
    try {
        writeLine(BroadcastHealthEntry::closing(state, at, omittedNow).line());
        if (summary_) summary_->close(at, state, omittedNow);
        saveSummary();
    } catch (const std::exception&) {
        written = false;
    }
    // An error while closing loses nothing more: every line was synchronised on its own.
    open_.reset();
    previous_.reset();
    return written;
}

void BroadcastHealthJournal::writeLine(const std::string& line) {
    // Whole or not at all: a line cut short by a full disk is taken back.
    if (open_) open_->history.append(line);
}

void BroadcastHealthJournal::saveSummary() {
    if (!open_ || !summary_) return;
    AtomicFile::write(open_->folder / summaryFile, summary_->text());
}

// Drops the file before reporting, so samples still waiting in the queue return at once from
// writeSample and do not report the failure again.
void BroadcastHealthJournal::fail() {
    open_.reset();
    previous_.reset();
    onFailure_();
}

}  // namespace quelvo
