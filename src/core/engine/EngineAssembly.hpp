#pragma once

#include <memory>

#include "engine/QuelvoEngine.hpp"

namespace quelvo {

// The application's engine from the parts it does not make itself: the capture layers, the
// publisher and the replays, clips and highlights. `make` adds a serial queue labelled
// "quelvo.media", the system clocks, a device capture per slot, the renderer and the segment
// recorder.
struct EngineAssembly {
    CapturePlatform capture;
    std::shared_ptr<ProgramPublishing> publisher;
    std::unique_ptr<ReplayCapture> replayCapture;
    std::function<std::shared_ptr<ReplayPlayback>()> makeReplayPlayback;
    std::shared_ptr<ReplayImport> replayImport;
    ClipPlayout::Factory makeClipPlayout;
    std::shared_ptr<BroadcastClipPreparer> clipPreparer;
    HighlightPlayer::PlaybackFactory makeHighlightPlayback;

    static std::unique_ptr<QuelvoEngine> make(EngineAssembly parts);
};

}  // namespace quelvo
