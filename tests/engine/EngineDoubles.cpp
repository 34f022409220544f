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
    pendingStops.push_back(std::move(completion));
    if (completeStopAtOnce) completeStop();
}

void FakeCapture::completeStop() {
    if (pendingStops.empty()) return;
    auto completion = std::move(pendingStops.front());
    pendingStops.pop_front();
    media_.post([completion = std::move(completion), log = log_, name = name_] {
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
