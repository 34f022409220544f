/*
 * Implements the longer methods of the engine's test doubles. They record the engine's calls in
 * plain containers and answer from fields the test sets, throwing QuelvoError where a test asks
 * for a failure. Stop requests are queued and answered oldest first, either at once or when the
 * test calls for it, and composed frames carry text labels that show how they were made.
 */
#include "EngineDoubles.hpp"

#include <gtest/gtest.h>

#include "base/QuelvoError.hpp"

namespace quelvo {

void FakeCapture::select(const std::string& video, const std::string& audio, VideoInputMode mode,
                         bool forceVideo) {
    selections.push_back({video, audio, mode, forceVideo});
    log_->events.push_back("select " + name_);
}

void FakeCapture::stop(std::function<void()> completion) {
    log_->events.push_back("stop " + name_);
    pendingStops.push_back(std::move(completion));
    if (completeStopAtOnce) completeStop();
}

void FakeCapture::completeStop() {
    if (pendingStops.empty()) return;
    auto completion = std::move(pendingStops.front());
    pendingStops.pop_front();
    // Posted and not called directly, so the completion runs on the media executor after stop()
    // has returned. The log then reads "stop primary" and later "stopped primary".
    media_.post([completion = std::move(completion), log = log_, name = name_] {
        log->events.push_back("stopped " + name);
        completion();
    });
}

FrameRef FakeComposer::make(const std::string& label) {
    FrameRef frame = std::make_shared<ProgramFrame>(frameWidth, frameHeight);
    labels_[frame.get()] = {frame, label};
    return frame;
}

FrameRef FakeComposer::name(const std::string& label) {
    return make(label);
}

std::string FakeComposer::label(const FrameRef& frame) const {
    if (!frame) return "none";
    const auto found = labels_.find(frame.get());
    // The map is keyed by address, and the memory of a freed frame can be reused. Comparing with
    // the stored weak pointer keeps a foreign frame from inheriting the label of a dead one.
    if (found == labels_.end() || found->second.first.lock() != frame) return "unnamed";
    return found->second.second;
}

FrameRef FakeComposer::render(const FrameRef& camera, std::int64_t tick, bool testPattern,
                              const FrameRef& secondary, const PictureInPicture& pip) {
    // renderBanner gets no tick, so it checks failingBannerTicks against the one kept here.
    // Setting it before the throw keeps it right for failed renders too.
    currentTick = tick;
    calls.push_back({camera, tick, testPattern, secondary, pip});
    if (failingTicks.contains(tick)) throw QuelvoError("Video buffer pool unavailable");
    return make("camera");
}

FrameRef FakeComposer::renderPregame(const FrameRef& source) {
    pregameSources.push_back(source);
    return make("pregame");
}

FrameRef FakeComposer::renderReplay(const FrameRef& replay) {
    if (failReplay) throw QuelvoError("Video buffer pool unavailable");
    return make("replay of " + label(replay));
}

FrameRef FakeComposer::renderBanner(const FrameRef& over) {
    if (failingBannerTicks.contains(currentTick)) {
        throw QuelvoError("Video buffer pool unavailable");
    }
    return make("banner over " + label(over));
}

void RecorderLog::answerStop() {
    if (pendingStops.empty()) return;
    auto completion = std::move(pendingStops.front());
    pendingStops.pop_front();
    if (stopFailure) {
        completion(RecordingResult(std::make_exception_ptr(QuelvoError(*stopFailure))));
    } else {
        // Success carries an empty path, since this double writes no file.
        completion(RecordingResult(std::filesystem::path()));
    }
}

void FakeRecorder::append(const I420FrameRef& video, std::span<const float> audio,
                          std::int64_t tick) {
    // Throws before recording, so a failing tick is missing from appended and pictures.
    if (log_->failingTicks.contains(tick)) throw QuelvoError("Video write failed");
    EXPECT_EQ(audio.size(), 3200u);
    log_->appended.push_back(tick);
    log_->pictures.push_back(video);
}

void FakeRecorder::stop(std::optional<QuelvoError> error, StopCompletion completion) {
    log_->stops.push_back(error ? std::optional(error->message()) : std::nullopt);
    log_->pendingStops.push_back(std::move(completion));
    if (log_->answerStopAtOnce) log_->answerStop();
}

FrameRef FakeReplayPlayback::frame(double seconds) {
    asked.push_back(seconds);
    if (stopped || seconds >= framesUntil) return nullptr;
    return picture;
}

}  // namespace quelvo
