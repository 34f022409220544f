/*
 * Encodes and muxes one recording segment on a background thread while callers queue pictures and
 * sound. Appends push jobs under the state's mutex and wake the worker, which opens both encoders,
 * starts the movie, then takes jobs in order and hands the packets to the muxer outside the lock.
 * An error on the worker sets the failed status and empties the queue, and later appends return
 * false. finish() lets the worker drain the queue and report; destruction without it stops the
 * worker before its next job.
 */
#include "outputs/SegmentWriter.hpp"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <variant>

#include "base/QuelvoError.hpp"
#include "media/PCMBuffer.hpp"
#include "outputs/encoding/FragmentedMovWriter.hpp"
#include "platform/LargeBlocks.hpp"
#include "platform/ThreadPriority.hpp"

namespace quelvo {

namespace {

struct VideoJob {
    I420FrameRef picture;
    std::int64_t pts = 0;
};

using Job = std::variant<VideoJob, AudioSampleBuffer>;

}  // namespace

struct SegmentWriter::State {
    // The parameter has been moved from by the time mov is built, so the limit is read from the
    // member, which is declared, and therefore initialised, before mov.
    State(std::filesystem::path file, SegmentWriterSettings settings,
          std::function<void()> onFileMade)
        : settings(std::move(settings)),
          mov(std::move(file), this->settings.unwrittenFragmentLimit, std::move(onFileMade)) {}

    const SegmentWriterSettings settings;
    FragmentedMovWriter mov;  // used by the worker only, once started

    mutable std::mutex mutex;
    std::condition_variable wake;
    std::deque<Job> jobs;
    // Both counts include the job the worker is encoding, since taken() runs after encode(), so
    // together they can exceed jobs.size() by one.
    std::size_t queuedVideo = 0;
    std::size_t queuedAudio = 0;
    bool encodersOpen = false;
    // Pictures queued before the encoders were open and not yet taken: not held against the
    // limit.
    std::size_t openingBacklog = 0;
    Status status = Status::writing;
    std::exception_ptr error;
    bool finishing = false;
    bool abandoned = false;
    Completion completion;
    std::thread worker;

    void encode(H264Encoder& video, AacEncoder& audio, const Job& job) {
        if (const auto* picture = std::get_if<VideoJob>(&job)) {
            for (const auto& packet : video.encode(*picture->picture, picture->pts)) {
                mov.writeVideo(packet);
            }
            return;
        }
        const auto& buffer = std::get<AudioSampleBuffer>(job);
        const auto samples = PCMBuffer::samples(buffer);
        if (!samples) throw QuelvoError("Audio write failed");
        const MediaTime time = buffer.presentationTime;
        // Multiplied before dividing: value 3 at timescale 30 and 48000 Hz gives 144000 / 30 =
        // sample frame 4800.
        const std::int64_t position = time.value * settings.audio.sampleRate / time.timescale;
        for (const auto& packet : audio.encode(*samples, position)) mov.writeAudio(packet);
    }

    void flush(H264Encoder& video, AacEncoder& audio) {
        for (const auto& packet : video.flush()) mov.writeVideo(packet);
        for (const auto& packet : audio.flush()) mov.writeAudio(packet);
    }

    void opened() {
        std::lock_guard lock(mutex);
        encodersOpen = true;
        // With 30 pictures waiting here, 30 - 30 = 0 count against a videoQueueLimit of 8, so 8
        // more may join them.
        openingBacklog = queuedVideo;
    }

    void taken(const Job& job) {
        if (!std::holds_alternative<VideoJob>(job)) {
            --queuedAudio;
            return;
        }
        --queuedVideo;
        // Opening pictures are at the front of the queue and are taken first; both counts fall
        // together, so the backlog never exceeds queuedVideo.
        if (openingBacklog > 0) --openingBacklog;
    }

    // Call with the mutex held. The subtraction is unsigned and relies on openingBacklog staying
    // at or below queuedVideo.
    bool roomForVideo() const {
        if (status != Status::writing) return false;
        if (!encodersOpen) return queuedVideo < settings.openingVideoQueueLimit;
        return queuedVideo - openingBacklog < settings.videoQueueLimit;
    }

    void fail(std::exception_ptr reason) {
        std::lock_guard lock(mutex);
        status = Status::failed;
        error = std::move(reason);
        jobs.clear();
        queuedVideo = queuedAudio = openingBacklog = 0;
    }
};

SegmentWriter::SegmentWriter(std::filesystem::path file, SegmentWriterSettings settings,
                             std::function<void()> onFileMade)
    : state_(std::make_shared<State>(std::move(file), std::move(settings), std::move(onFileMade))) {
    // Each segment's encoders free tens of megabytes when it ends; keep none of it.
    returnLargeBlocksToSystem();
    // The thread holds its own reference to the state, so a detached worker can go on after the
    // writer is gone.
    state_->worker = std::thread([state = state_] { run(state); });
}

SegmentWriter::~SegmentWriter() {
    std::unique_lock lock(state_->mutex);
    state_->abandoned = true;
    state_->wake.notify_all();
    // A failed writer that was never finished counts as done too, since setting abandoned has just
    // released its wait.
    const bool done = state_->status != Status::writing && state_->completion == nullptr;
    // The worker needs this mutex to leave its wait, so joining with it held would never return.
    lock.unlock();
    // Never wait here for a worker that may hang on a stalled disk: it holds its own state.
    if (done && state_->worker.get_id() != std::this_thread::get_id()) {
        state_->worker.join();
    } else {
        state_->worker.detach();
    }
}

void SegmentWriter::run(const std::shared_ptr<State>& state) {
    // A real-time media thread's children start as ordinary work; the encoders' threads inherit
    // what this one gets.
    ThreadPriority::raiseThisThread("quelvo.recording-writer", ThreadPriority::Aim::niceLevel);
    try {
        if (state->settings.opening) state->settings.opening();
        // Declared before the encoders, so on an early return or a throw they are destroyed before
        // the turn is.
        EncoderTurn::Held turn = state->settings.encoderTurn->take();
        auto video = std::make_unique<H264Encoder>(state->settings.video);
        auto audio = std::make_unique<AacEncoder>(state->settings.audio);
        state->mov.start(
            {state->settings.video.width, state->settings.video.height, state->settings.video.fps,
             video->parameterSets()},
            {state->settings.audio.sampleRate, state->settings.audio.channels, audio->frameSize(),
             audio->initialPadding(), audio->audioSpecificConfig()});
        state->opened();
        for (;;) {
            std::unique_lock lock(state->mutex);
            state->wake.wait(
                lock, [&] { return !state->jobs.empty() || state->finishing || state->abandoned; });
            if (state->jobs.empty()) {
                if (!state->finishing) return;  // abandoned before it was finished
                lock.unlock();
                // No job can arrive after the unlock, because appends are refused once finishing
                // is set.
                state->flush(*video, *audio);
                // The next segment's encoders may open now, while the disk takes the end.
                video.reset();
                audio.reset();
                turn.release();
                state->mov.finish();
                break;
            }
            // After finish() an abandoned writer still writes its whole queue; without it the
            // remaining jobs are dropped and there is no completion to call.
            if (state->abandoned && !state->finishing) return;
            Job job = std::move(state->jobs.front());
            state->jobs.pop_front();
            lock.unlock();
            state->encode(*video, *audio, job);
            lock.lock();
            state->taken(job);
        }
        std::lock_guard lock(state->mutex);
        state->status = Status::completed;
    } catch (...) {
        // Unwinding has already released the loop's lock and destroyed the encoders, so fail() can
        // take the mutex.
        state->fail(std::current_exception());
    }

    // Report once finishing was asked for; a writer that failed earlier waits for that.
    std::unique_lock lock(state->mutex);
    state->wake.wait(lock, [&] { return state->finishing || state->abandoned; });
    Completion completion = std::move(state->completion);
    state->completion = nullptr;
    Outcome<void> ended(state->error);
    // The callback runs unlocked, since it may ask the writer for its status, which takes the same
    // mutex.
    lock.unlock();
    if (completion) completion(std::move(ended));
}

bool SegmentWriter::readyForMoreVideo() const {
    std::lock_guard lock(state_->mutex);
    return state_->roomForVideo();
}

bool SegmentWriter::readyForMoreAudio() const {
    std::lock_guard lock(state_->mutex);
    return state_->status == Status::writing &&
           state_->queuedAudio < state_->settings.audioQueueLimit;
}

// The queue limit is not enforced here: a caller that skips readyForMoreVideo() can go past it.
bool SegmentWriter::appendVideo(I420FrameRef picture, std::int64_t pts) {
    std::lock_guard lock(state_->mutex);
    if (state_->status != Status::writing || state_->finishing) return false;
    state_->jobs.push_back(VideoJob{std::move(picture), pts});
    ++state_->queuedVideo;
    state_->wake.notify_all();
    return true;
}

bool SegmentWriter::appendAudio(AudioSampleBuffer audio) {
    std::lock_guard lock(state_->mutex);
    if (state_->status != Status::writing || state_->finishing) return false;
    state_->jobs.push_back(std::move(audio));
    ++state_->queuedAudio;
    state_->wake.notify_all();
    return true;
}

SegmentWriter::Status SegmentWriter::status() const {
    std::lock_guard lock(state_->mutex);
    return state_->status;
}

std::exception_ptr SegmentWriter::error() const {
    std::lock_guard lock(state_->mutex);
    return state_->error;
}

void SegmentWriter::finish(Completion completion) {
    std::lock_guard lock(state_->mutex);
    state_->completion = std::move(completion);
    state_->finishing = true;
    state_->wake.notify_all();
}

const std::filesystem::path& SegmentWriter::file() const {
    return state_->mov.path();
}

}  // namespace quelvo
