#include "EngineDoubles.hpp"

#include "base/QuelvoError.hpp"

namespace quelvo {

void FakeCapture::select(const std::string& video, const std::string& audio, VideoInputMode mode,
                         bool forceVideo) {
    selections.push_back({video, audio, mode, forceVideo});
    log_->events.push_back("select " + name_);
}

void FakeCapture::stop(std::function<void()> completion) {
    log_->events.push_back("stop " + name_);
    pendingStop = std::move(completion);
    if (completeStopAtOnce) completeStop();
}

void FakeCapture::completeStop() {
    if (!pendingStop) return;
    media_.post([completion = std::exchange(pendingStop, nullptr), log = log_, name = name_] {
        log->events.push_back("stopped " + name);
        completion();
    });
}

FrameRef FakeComposer::compose(const FrameRef& camera, std::int64_t tick, bool testPattern) {
    calls.push_back({camera, tick, testPattern});
    if (failingTicks.contains(tick)) throw QuelvoError("Video buffer pool unavailable");
    return pool.make();
}

}  // namespace quelvo
