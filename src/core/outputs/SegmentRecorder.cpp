/*
 * Cuts a stream of ticks into segment files and keeps the manifest in step with what became of
 * each. Appending opens a segment when none is open and closes it once its length is reached;
 * closing hands the writer over to finalize in the background while the next segment already
 * records. Reports from the writers and the manifest's thread come back through the liaison as
 * work on the queue, so the recorder's members need no lock. Stopping closes the last segment,
 * waits for the outstanding finalizations and then hands over the closing manifest.
 */
#include "outputs/SegmentRecorder.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cstring>
#include <mutex>

#include "media/PCMBuffer.hpp"
#include "media/QuelvoFormat.hpp"
#include "platform/WeakOwner.hpp"

namespace quelvo {

namespace {

const char* const syncDriftMessage =
    "Recorder cannot keep up with audio. Recording stopped to avoid silent sync drift.";
// What the manifest says of a segment whose file went with a removed session folder.
const char* const removedWithTheFolder = "Removed with the recording folder";

QuelvoError writerError(const std::exception_ptr& error, const char* fallback) {
    return QuelvoError(messageOf(error, fallback));
}

}  // namespace

// The way back to the queue for workers' reports; cut when the recorder goes, so that a report
// arriving later is dropped.
struct SegmentRecorder::Liaison {
    Liaison(Executor* queue, WeakOwner<SegmentRecorder> recorder)
        : queue(queue), recorder(std::move(recorder)) {}

    Executor* queue = nullptr;
    WeakOwner<SegmentRecorder> recorder;
    std::mutex mutex;

    // The lock spans the check and the post, so the destructor cannot clear the queue in between.
    void post(std::function<void(SegmentRecorder&)> work) {
        std::lock_guard lock(mutex);
        if (queue != nullptr) recorder.post(*queue, std::move(work));
    }
};

// One segment handed over for finalization: answered by the writer's report or by the
// deadline, whichever comes first.
struct SegmentRecorder::Finalization {
    std::shared_ptr<SegmentWriter> writer;
    TimerHandle deadline;
    // Set by the first answer, so that the second one leaves the counters and the manifest alone.
    bool answered = false;
};

// The members are initialized in the order of their declaration, and several depend on it: the
// liaison needs alive_, and the manifest writer needs the manifest and the liaison. A segment
// length below one second is taken as one second.
SegmentRecorder::SegmentRecorder(std::filesystem::path directory, Executor& queue,
                                 std::int64_t segmentSeconds,
                                 std::optional<RecordingManifest::GameIdentity> game,
                                 const WallClock& clock, SegmentRecorderSettings settings)
    : directory_(std::move(directory)),
      queue_(queue),
      settings_(std::move(settings)),
      manifest_(RecordingManifest::begun(clock.now(), std::move(game))),
      segmentTicks_(std::max<std::int64_t>(segmentSeconds, 1) * QuelvoFormat::fps),
      alive_(this, [](SegmentRecorder*) {}),
      liaison_(std::make_shared<Liaison>(&queue_, WeakOwner<SegmentRecorder>(alive_))),
      // Before any segment, so that a folder the recording cannot use refuses it at once.
      manifestWriter_(
          directory_, manifest_.encoded(),
          [liaison = liaison_](const ManifestWriter::FolderChange& change) {
              liaison->post(
                  [change](SegmentRecorder& recorder) { recorder.folderChanged(change); });
          },
          settings_.manifest) {}

// Waits for a report that is being posted at this moment; later ones find no queue and are
// dropped. The liaison itself lives on in the callbacks that share it.
SegmentRecorder::~SegmentRecorder() {
    std::lock_guard lock(liaison_->mutex);
    liaison_->queue = nullptr;
}

bool SegmentRecorder::readyForMoreVideo() const {
    return writer_ == nullptr || writer_->readyForMoreVideo();
}

// Errors thrown by the checks below are not kept as the terminal error: the caller has to pass
// them to stop, or the manifest could end as "complete". After stop, a tick is ignored without an
// error.
void SegmentRecorder::append(const I420FrameRef& video, std::span<const float> audio,
                             std::int64_t tick) {
    if (stopped_) return;
    if (terminalError_) throw *terminalError_;
    if (!firstTick_) firstTick_ = tick;
    // A segment of 60 seconds at 30 ticks a second spans 1800 ticks: one started at tick 0 holds 0
    // to 1799, and tick 1800 closes it and opens the next.
    if (writer_ != nullptr && tick - startTick_ >= segmentTicks_) finishSegment();
    if (writer_ == nullptr) begin(tick);
    if (writer_ == nullptr) return;

    if (writer_->status() != SegmentWriter::Status::writing) {
        throw writerError(writer_->error(), "Recorder stopped writing");
    }
    const MediaTime time{tick - startTick_, std::int32_t(QuelvoFormat::fps)};
    // Each picture carries its tick as its time, so one that is dropped does not shift those after
    // it.
    if (writer_->readyForMoreVideo()) {
        if (!writer_->appendVideo(video, time.value)) {
            throw writerError(writer_->error(), "Video write failed");
        }
    } else {
        manifest_.droppedVideoFrames += 1;
    }
    if (!writer_->readyForMoreAudio()) {
        // Counted before the throw, so that the manifest written at the stop shows the loss.
        manifest_.droppedAudioBuffers += 1;
        throw QuelvoError(syncDriftMessage);
    }
    if (!writer_->appendAudio(PCMBuffer::make(audio, time))) {
        throw writerError(writer_->error(), "Audio write failed");
    }
    // Moves on only after picture and sound were dealt with, because the segment's duration is
    // worked out from it.
    lastTick_ = tick;
}

void SegmentRecorder::begin(std::int64_t tick) {
    // At most one earlier segment may still be finalizing when a new one starts. With two
    // outstanding, the disk is falling behind and no further file is opened.
    if (pendingSegments_ > 1) throw QuelvoError("Storage is too slow to finalize recordings");
    // Entries are never taken out of manifest_, so the count gives a number no earlier segment
    // had, even after the folder was lost: three entries lead to "program-0004.mov".
    const std::string name = fmt::format("program-{:04d}.mov", manifest_.segments.size() + 1);
    const std::size_t index = manifest_.segments.size();
    writer_ = std::make_shared<SegmentWriter>(
        directory_ / name, settings_.writer, [liaison = liaison_, index] {
            liaison->post([index](SegmentRecorder& recorder) { recorder.fileMade(index); });
        });
    openFileMade_ = false;
    startTick_ = lastTick_ = tick;
    // Measured from the recording's first tick, which need not be 0: with a first tick of 100, a
    // segment begun at tick 1900 starts at 60 seconds.
    const double start = firstTick_ ? double(tick - *firstTick_) / double(QuelvoFormat::fps) : 0.0;
    // Added after the writer exists, so a writer that fails to construct leaves no entry behind.
    manifest_.segments.push_back({name, start, 0.0, false, std::nullopt});
    // The manifest lists the segment once its file is made; nothing else has changed.
}

void SegmentRecorder::finishSegment() {
    if (writer_ == nullptr) return;
    const std::size_t index = manifest_.segments.size() - 1;
    // The last tick counts as a whole one, hence the 1: ticks 0 to 1799 make 1800 ticks, or 60
    // seconds at 30 a second.
    manifest_.segments[index].durationSeconds =
        double(lastTick_ - startTick_ + 1) / double(QuelvoFormat::fps);
    auto writer = std::move(writer_);
    writer_ = nullptr;

    // A writer that is no longer writing is not asked to finish. It is not counted as outstanding
    // either, so stop does not wait for an answer from it.
    if (writer->status() != SegmentWriter::Status::writing) {
        const QuelvoError error =
            writerError(writer->error(), "Recorder ended before segment finalization");
        manifest_.segments[index].error = error.message();
        makeTerminal(error);
        return;
    }

    // Both counts go up here and down in finalized. pendingSegments_ limits how many segments may
    // pile up before begin refuses, while finishing_ holds back the closing manifest of stop.
    pendingSegments_ += 1;
    finishing_ += 1;
    auto finalization = std::make_shared<Finalization>();
    finalization->writer = writer;
    // The deadline is queued like the writer's report and shares the same Finalization with it,
    // which is how finalized can tell which of the two came first.
    finalization->deadline = queue_.postAfter(
        settings_.finalizationDeadline,
        WeakOwner<SegmentRecorder>(alive_).bind([index, finalization](SegmentRecorder& recorder) {
            recorder.finalized(index, finalization, QuelvoError("Recording finalization failed"));
        }));
    writer->finish([liaison = liaison_, index, finalization](Outcome<void> ended) {
        std::optional<QuelvoError> failure;
        if (!ended.ok()) failure = writerError(ended.error(), "Recording finalization failed");
        liaison->post([index, finalization, failure](SegmentRecorder& recorder) {
            recorder.finalized(index, finalization, failure);
        });
    });
}

void SegmentRecorder::finalized(std::size_t index,
                                const std::shared_ptr<Finalization>& finalization,
                                std::optional<QuelvoError> error) {
    if (finalization->answered) return;
    finalization->answered = true;
    finalization->deadline.cancel();
    // A writer given up at its deadline is left to end on its own.
    finalization->writer.reset();

    pendingSegments_ -= 1;
    if (error) {
        manifest_.segments[index].error = error->message();
        makeTerminal(*error);
    } else {
        manifest_.segments[index].completed = true;
    }
    // Handed over before the waiters run, so that the closing manifest of stop follows this one.
    persist();
    finishing_ -= 1;
    if (finishing_ == 0) {
        // Moved out before the loop, since a waiter that registers more work would otherwise
        // change the vector being iterated.
        auto waiters = std::move(finishedWaiters_);
        finishedWaiters_.clear();
        for (auto& waiter : waiters) waiter();
    }
}

// Reports may arrive late, so the index is matched against the newest entry: once a second segment
// is open, the report for index 0 finds 0 + 1 != 2 and changes nothing.
void SegmentRecorder::fileMade(std::size_t index) {
    // A segment already closed is listed anyway.
    if (writer_ == nullptr || index + 1 != manifest_.segments.size()) return;
    openFileMade_ = true;
    persist();
}

void SegmentRecorder::folderChanged(const ManifestWriter::FolderChange& change) {
    if (change.kind == ManifestWriter::FolderChange::Kind::unusable) {
        return makeTerminal(change.reason);
    }
    // Every file of the folder went with it, the open segment's too: the recording goes on in the
    // folder made in its place, from the next tick on, and the manifest there tells what is gone.
    for (auto& segment : manifest_.segments) {
        // An error noted earlier stays, so that the first cause is not lost.
        if (!segment.error) segment.error = removedWithTheFolder;
    }
    if (writer_ != nullptr) {
        manifest_.segments.back().durationSeconds =
            double(lastTick_ - startTick_ + 1) / double(QuelvoFormat::fps);
        // Let go without a finish and not counted as outstanding. The next append finds no writer
        // and begins a segment under the next number.
        writer_ = nullptr;
    }
    persist();
    // Reported without becoming the terminal error, so append goes on working.
    if (onError) onError(change.reason);
}

// Keeps the first error as the cause, but tells the listener of each one.
void SegmentRecorder::makeTerminal(const QuelvoError& error) {
    if (!terminalError_) terminalError_ = error;
    if (onError) onError(error);
}

// The recorder has to stay alive until the completion has run: work queued for a recorder that is
// gone is dropped, and the answer with it.
void SegmentRecorder::stop(std::optional<QuelvoError> error,
                           std::function<void(RecordingResult)> completion) {
    if (error) terminalError_ = std::move(error);
    stopped_ = true;
    // A folder removed from now on is not made again for a recording that has ended.
    manifestWriter_.stopWatching();
    // Comes before whenFinished, so that the last segment is among those waited for.
    finishSegment();
    whenFinished([this, completion = std::move(completion)] {
        // Decided only now, since a finalization that failed or ran out of time during the wait
        // also makes the recording an error.
        manifest_.state = terminalError_ ? "error" : "complete";
        persist([this, completion](std::optional<QuelvoError> failure) {
            // The cause of a failed recording stays its message, whatever the manifest met.
            if (terminalError_) failure = terminalError_;
            completion(failure ? RecordingResult(std::make_exception_ptr(*failure))
                               : RecordingResult(directory_));
        });
    });
}

// With nothing outstanding the work is still queued, so it never runs inside the caller's own
// call.
void SegmentRecorder::whenFinished(std::function<void()> work) {
    if (finishing_ == 0) {
        WeakOwner<SegmentRecorder>(alive_).post(
            queue_, [work = std::move(work)](SegmentRecorder&) { work(); });
    } else {
        finishedWaiters_.push_back(std::move(work));
    }
}

// Encodes the manifest before handing it over, so the writing thread gets a finished text and
// never reads manifest_ while it changes.
void SegmentRecorder::persist(std::function<void(std::optional<QuelvoError>)> written) {
    manifestWriter_.write(listedManifest(), [liaison = liaison_, written = std::move(written)](
                                                std::optional<QuelvoError> failure) {
        liaison->post([written, failure](SegmentRecorder& recorder) {
            if (written) {
                written(failure);
            } else if (failure) {
                recorder.makeTerminal(*failure);
            }
        });
    });
}

// Leaves out the newest entry while its file has no header yet. An open writer implies such an
// entry, as begin adds both, so pop_back has something to remove.
std::string SegmentRecorder::listedManifest() const {
    if (writer_ == nullptr || openFileMade_) return manifest_.encoded();
    RecordingManifest listed = manifest_;
    listed.segments.pop_back();
    return listed.encoded();
}

}  // namespace quelvo
