#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "engine/CameraSlot.hpp"
#include "engine/EngineStatus.hpp"
#include "engine/ProgramFrameStore.hpp"
#include "engine/ProgramInputs.hpp"
#include "graphics/BreakMessage.hpp"
#include "graphics/BreakScreenDetails.hpp"
#include "graphics/BroadcastBanner.hpp"
#include "graphics/PictureInPicture.hpp"
#include "graphics/Scoreboard.hpp"
#include "graphics/ScoreboardPlacement.hpp"
#include "outputs/RecordingManifest.hpp"
#include "replays/BroadcastClip.hpp"
#include "replays/HighlightPlaylist.hpp"
#include "replays/ReplayOptions.hpp"

namespace quelvo {

// What the model asks of the program engine. Every call queues its work on the engine's own
// queue and returns at once; results come back in the status reports.
class EngineControl {
  public:
    using StatusCallback = std::function<void(EngineStatus)>;

    virtual ~EngineControl() = default;

    // Reports arrive on the engine's queue, never on the caller's.
    virtual void setOnStatus(StatusCallback callback) = 0;

    virtual void start(ProgramInputs inputs) = 0;
    // `completion` runs once, on the engine's queue, after the program and its recording ended.
    virtual void stop(std::function<void()> completion) = 0;
    virtual void startRecording(std::filesystem::path root) = 0;
    virtual void stopRecording(std::function<void()> completion) = 0;
    virtual void setRecordingGame(std::optional<RecordingManifest::GameIdentity> game) = 0;

    virtual void setAudio(float gainDB, bool muted, bool testTone, std::int64_t delayMS) = 0;
    virtual void setAmbient(float gainDB, bool muted, std::int64_t delayMS) = 0;
    virtual void setPictureInPicture(PictureInPicture pip, CameraSlot camera) = 0;

    virtual void setScoreboard(Scoreboard board, std::optional<std::uint64_t> traceRevision) = 0;
    virtual void setScoreboardPlacement(ScoreboardPlacement placement) = 0;
    virtual void setBanner(BroadcastBanner banner) = 0;
    virtual void setBreakMessage(BreakMessage message) = 0;
    virtual void setBreakDetails(BreakScreenDetails details) = 0;
    virtual void setPregame(bool on, std::shared_ptr<ProgramFrameStore> source,
                            std::optional<HighlightPlaylist> playlist) = 0;
    virtual void clearClipPlayback() = 0;

    // Starts the slot's clip, or stops it when that slot plays.
    virtual void toggleClip(BroadcastClip clip, int slot) = 0;
    // `completion` runs once, off the caller's executor, with the prepared clip or the error.
    virtual void importBroadcastClip(std::filesystem::path source, std::filesystem::path root,
                                     BroadcastClipPreparer::Completion completion) = 0;
    virtual void captureReplay(std::filesystem::path root, ReplayOptions options) = 0;
    // `acknowledged` runs once, off the caller's executor, when the engine took the request.
    virtual void importReplay(std::filesystem::path source, std::filesystem::path root,
                              std::function<void()> acknowledged) = 0;
};

}  // namespace quelvo
