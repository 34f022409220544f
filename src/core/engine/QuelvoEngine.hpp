#pragma once

#include <array>
#include <functional>
#include <memory>

#include "engine/EngineStatus.hpp"
#include "engine/MediaCapture.hpp"
#include "engine/ProgramActivity.hpp"
#include "engine/ProgramComposer.hpp"
#include "engine/ProgramFrameStore.hpp"
#include "engine/ProgramInputs.hpp"
#include "engine/ProgramPublishing.hpp"
#include "engine/ProgramRecording.hpp"
#include "platform/Clock.hpp"
#include "platform/Executor.hpp"
#include "replays/ReplayCapture.hpp"

namespace quelvo {

// Turns captured video and audio into the program. All state lives on the media executor
// ("quelvo.media" in the application); every control enqueues its work there in call order
// and returns at once. While the program runs a 30 Hz timer renders every tick that fell due.
// Work queued for an engine that is gone does nothing.
//
// The application builds it with a serial queue labelled `mediaQueueLabel` as `media`, the
// system monotonic clock (shared with the captures), device captures, the replay buffer, the
// publisher and the renderer; tests give it a ManualExecutor and doubles.
class QuelvoEngine {
  public:
    static constexpr const char* mediaQueueLabel = "quelvo.media";

    struct Dependencies {
        std::shared_ptr<Executor> media;
        // The host clock that captures stamp their media with; the executor's when unset.
        std::shared_ptr<const MonotonicClock> clock;
        MediaCapture::Factory makeCapture;
        std::unique_ptr<ReplayCapture> replayCapture;
        std::shared_ptr<ProgramPublishing> publisher;
        std::shared_ptr<ProgramComposer> composer;
        // Absent until a recording is running somewhere to be finished.
        std::shared_ptr<ProgramRecording> recording;
        std::function<std::unique_ptr<ProgramActivity>()> beginActivity = [] {
            return ProgramActivity::begin();
        };
    };

    using StatusCallback = std::function<void(EngineStatus)>;

    static constexpr double reportInterval = 0.2;
    static constexpr std::size_t slotOneHistory = 20;

    explicit QuelvoEngine(Dependencies dependencies);
    ~QuelvoEngine();
    QuelvoEngine(const QuelvoEngine&) = delete;
    QuelvoEngine& operator=(const QuelvoEngine&) = delete;

    // The finished program frame of each tick, and the newest frame of each camera slot.
    ProgramFrameStore& frames();
    std::array<ProgramFrameStore, 3>& cameraPreviews();
    ProgramPublishing& publisher();

    // Receives every report, synchronously on the media executor, as a copy.
    void setOnStatus(StatusCallback callback);

    void start(ProgramInputs inputs);
    // Stops publishing at once on the caller's thread, then the clock, the captures and the
    // recording; `completion` runs exactly once on the media executor.
    void stop(std::function<void()> completion);

    // Commentary and ambient settings, used from the next tick on.
    void setAudio(float gainDB, bool muted, bool testTone, std::int64_t delayMS);
    void setAmbient(float gainDB, bool muted, std::int64_t delayMS);

  private:
    class Core;
    std::shared_ptr<Core> core_;
};

}  // namespace quelvo
