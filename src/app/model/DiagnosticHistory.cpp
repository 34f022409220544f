/*
 * Copies engine and publisher status into samples and keeps a bounded, time-spaced queue of them.
 */
#include "model/DiagnosticHistory.hpp"

#include <utility>

namespace quelvo {

DiagnosticSample DiagnosticSample::of(WallTime at, const EngineStatus& engine,
                                      const PublisherStatus& publisher) {
    // Values follow the struct's field order; swapped neighbouring bools would still compile.
    return {at,
            engine.running,
            engine.recording,
            engine.finalizing,
            engine.cameraHealthy,
            engine.audioHealthy,
            engine.droppedFrames,
            engine.droppedAudioBuffers,
            publisher.state,
            publisher.kbps};
}

void DiagnosticHistory::append(DiagnosticSample sample, Nanoseconds uptime) {
    if (!due(uptime)) return;
    // Moves only for kept samples: offers at 0, 3 and 5 s keep 0 and 5.
    lastUptime_ = uptime;
    samples_.push_back(std::move(sample));
    if (samples_.size() > capacity) samples_.pop_front();
}

}  // namespace quelvo
