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

namespace quelvo {

namespace {

struct VideoJob {
    I420FrameRef picture;
    std::int64_t pts = 0;
};

using Job = std::variant<VideoJob, AudioSampleBuffer>;

}  // namespace

struct SegmentWriter::Core {
    Core(std::filesystem::path file, SegmentWriterSettings settings)
        : settings(std::move(settings)),
          mov(std::move(file), this->settings.unwrittenFragmentLimit) {}

    const SegmentWriterSettings settings;
    FragmentedMovWriter mov;  // used by the worker only, once started

    mutable std::mutex mutex;
    std::condition_variable wake;
    std::deque<Job> jobs;
    std::size_t queuedVideo = 0;
    std::size_t queuedAudio = 0;
    Status status = Status::writing;
    std::optional<std::string> error;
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
        const std::int64_t position = time.value * settings.audio.sampleRate / time.timescale;
        for (const auto& packet : audio.encode(*samples, position)) mov.writeAudio(packet);
    }

    void end(H264Encoder& video, AacEncoder& audio) {
        for (const auto& packet : video.flush()) mov.writeVideo(packet);
        for (const auto& packet : audio.flush()) mov.writeAudio(packet);
        mov.finish();
    }

    void fail(const std::string& reason) {
        std::lock_guard lock(mutex);
        status = Status::failed;
        error = reason;
        jobs.clear();
        queuedVideo = queuedAudio = 0;
    }
};

SegmentWriter::SegmentWriter(std::filesystem::path file, SegmentWriterSettings settings)
    : core_(std::make_shared<Core>(std::move(file), std::move(settings))) {
    // Each segment's encoders free tens of megabytes when it ends; keep none of it.
    returnLargeBlocksToSystem();
    core_->worker = std::thread([core = core_] { run(core); });
}

SegmentWriter::~SegmentWriter() {
    std::unique_lock lock(core_->mutex);
    core_->abandoned = true;
    core_->wake.notify_all();
    const bool done = core_->status != Status::writing && core_->completion == nullptr;
    lock.unlock();
    // Never wait here for a worker that may hang on a stalled disk: it holds its own state.
    if (done && core_->worker.get_id() != std::this_thread::get_id()) {
        core_->worker.join();
    } else {
        core_->worker.detach();
    }
}

void SegmentWriter::run(const std::shared_ptr<Core>& core) {
    try {
        H264Encoder video(core->settings.video);
        AacEncoder audio(core->settings.audio);
        core->mov.start({core->settings.video.width, core->settings.video.height,
                         core->settings.video.fps, video.parameterSets()},
                        {core->settings.audio.sampleRate, core->settings.audio.channels,
                         audio.frameSize(), audio.initialPadding(), audio.audioSpecificConfig()});
        for (;;) {
            std::unique_lock lock(core->mutex);
            core->wake.wait(
                lock, [&] { return !core->jobs.empty() || core->finishing || core->abandoned; });
            if (core->jobs.empty()) {
                if (!core->finishing) return;  // abandoned before it was finished
                lock.unlock();
                core->end(video, audio);
                break;
            }
            if (core->abandoned && !core->finishing) return;
            Job job = std::move(core->jobs.front());
            core->jobs.pop_front();
            lock.unlock();
            core->encode(video, audio, job);
            lock.lock();
            if (std::holds_alternative<VideoJob>(job)) {
                --core->queuedVideo;
            } else {
                --core->queuedAudio;
            }
        }
        std::lock_guard lock(core->mutex);
        core->status = Status::completed;
    } catch (const std::exception& failure) {
        core->fail(failure.what());
    }

    // Report once finishing was asked for; a writer that failed earlier waits for that.
    std::unique_lock lock(core->mutex);
    core->wake.wait(lock, [&] { return core->finishing || core->abandoned; });
    Completion completion = std::move(core->completion);
    core->completion = nullptr;
    const Status status = core->status;
    const auto error = core->error;
    lock.unlock();
    if (completion) completion(status, error);
}

bool SegmentWriter::readyForMoreVideo() const {
    std::lock_guard lock(core_->mutex);
    return core_->status == Status::writing && core_->queuedVideo < core_->settings.videoQueueLimit;
}

bool SegmentWriter::readyForMoreAudio() const {
    std::lock_guard lock(core_->mutex);
    return core_->status == Status::writing && core_->queuedAudio < core_->settings.audioQueueLimit;
}

bool SegmentWriter::appendVideo(I420FrameRef picture, std::int64_t pts) {
    std::lock_guard lock(core_->mutex);
    if (core_->status != Status::writing || core_->finishing) return false;
    core_->jobs.push_back(VideoJob{std::move(picture), pts});
    ++core_->queuedVideo;
    core_->wake.notify_all();
    return true;
}

bool SegmentWriter::appendAudio(AudioSampleBuffer audio) {
    std::lock_guard lock(core_->mutex);
    if (core_->status != Status::writing || core_->finishing) return false;
    core_->jobs.push_back(std::move(audio));
    ++core_->queuedAudio;
    core_->wake.notify_all();
    return true;
}

SegmentWriter::Status SegmentWriter::status() const {
    std::lock_guard lock(core_->mutex);
    return core_->status;
}

std::optional<std::string> SegmentWriter::error() const {
    std::lock_guard lock(core_->mutex);
    return core_->error;
}

void SegmentWriter::finish(Completion completion) {
    std::lock_guard lock(core_->mutex);
    core_->completion = std::move(completion);
    core_->finishing = true;
    core_->wake.notify_all();
}

const std::filesystem::path& SegmentWriter::file() const {
    return core_->mov.path();
}

}  // namespace quelvo
