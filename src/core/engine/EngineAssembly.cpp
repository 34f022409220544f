/*
 * Wires the engine's dependencies together and returns the finished engine. The parts arrive by
 * value and are moved on, so the caller gives up its replay capture, which has a single owner.
 * Captures, recordings, playbacks and playouts are passed as factories, leaving it to the engine
 * when to make them.
 */
#include "engine/EngineAssembly.hpp"

#include "engine/DeviceMediaCapture.hpp"
#include "engine/SegmentRecording.hpp"
#include "graphics/ProgramRenderer.hpp"
#include "platform/SerialQueue.hpp"

namespace quelvo {

std::unique_ptr<QuelvoEngine> EngineAssembly::make(EngineAssembly parts) {
    // The engine and the recording factory share this one clock object.
    auto wallClock = std::make_shared<SystemWallClock>();
    QuelvoEngine::Dependencies dependencies;
    auto media = std::make_shared<SerialQueue>(QuelvoEngine::mediaQueueLabel);
    // Ahead of ordinary work, and so are the recorder's writers, which start from it.
    media->runAheadOfOrdinaryWork();
    // The queue has to be set up before this move, which leaves `media` null.
    dependencies.media = std::move(media);
    dependencies.clock = std::make_shared<SystemMonotonicClock>();
    dependencies.wallClock = wallClock;
    dependencies.makeCapture = DeviceMediaCapture::factory(parts.capture);
    dependencies.replayCapture = std::move(parts.replayCapture);
    dependencies.makeReplayPlayback = std::move(parts.makeReplayPlayback);
    dependencies.replayImport = std::move(parts.replayImport);
    dependencies.makeClipPlayout = std::move(parts.makeClipPlayout);
    dependencies.clipPreparer = std::move(parts.clipPreparer);
    dependencies.makeHighlightPlayback = std::move(parts.makeHighlightPlayback);
    dependencies.publisher = std::move(parts.publisher);
    dependencies.composer = std::make_shared<ProgramRenderer>();
    dependencies.makeRecording = SegmentRecording::factory(wallClock);
    dependencies.beginActivity = [] { return ProgramActivity::beginInBackground(); };
    return std::make_unique<QuelvoEngine>(std::move(dependencies));
}

}  // namespace quelvo
