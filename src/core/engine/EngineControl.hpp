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
#include "engine/ScoreboardUpdate.hpp"
#include "graphics/BreakMessage.hpp"
#include "graphics/BreakScreenDetails.hpp"
#include "graphics/BroadcastBanner.hpp"
#include "graphics/PictureInPicture.hpp"
#include "graphics/ScoreboardPlacement.hpp"
#include "outputs/RecordingManifest.hpp"
#include "platform/Task.hpp"
#include "replays/BroadcastClip.hpp"
#include "replays/HighlightPlaylist.hpp"
#include "replays/ReplayOptions.hpp"

namespace quelvo {

// The program engine's commands. Every call queues its work on the engine's own queue in call
// order and returns at once; it never throws, and a refusal is left in `EngineStatus.lastError`
// or ignored. Results come back in the status reports and in the tasks that answer a call; such
// a call's work is queued when it is made (importReplay's when its task is first awaited), and
// its task resumes on the awaiting task's executor.
class EngineControl {
  public:
    using StatusCallback = std::function<void(EngineStatus)>;

    virtual ~EngineControl() = default;

    // Receives every report, synchronously on the engine's queue (never the caller's), as a copy.
    virtual void setOnStatus(StatusCallback callback) = 0;

    // On a running program this is `select` without forcing the video.
    virtual void start(ProgramInputs inputs) = 0;
    // Stops publishing at once on the caller's thread, then the clock, the captures and the
    // recording; answers once they ended.
    virtual Task<void> stop() = 0;
    // A new device choice; refused (with the reason in `lastError`) when two slots share a
    // device, a device would move between slots, or ambient equals commentary.
    virtual void select(ProgramInputs inputs, bool forceVideo) = 0;
    // Puts a slot on air when it has a frame (slot one without a device always has its test
    // pattern) and no replay plays or prepares.
    virtual void cutCamera(CameraSlot slot) = 0;
    virtual void setPictureInPicture(PictureInPicture pip, CameraSlot inset) = 0;

    // Commentary and ambient settings, used from the next tick on.
    virtual void setAudio(float gainDB, bool muted, bool testTone, std::int64_t delayMS) = 0;
    virtual void setAmbient(float gainDB, bool muted, std::int64_t delayMS) = 0;

    // Overlays for the renderer.
    virtual void setScoreboard(ScoreboardUpdate update) = 0;
    virtual void setScoreboardPlacement(ScoreboardPlacement placement) = 0;
    virtual void setBanner(BroadcastBanner banner) = 0;
    virtual void setBreakMessage(BreakMessage message) = 0;
    virtual void setBreakDetails(BreakScreenDetails details) = 0;

    // Records into the session folder of the current game under `root` (only while running
    // and idle); stopping answers once the files are done.
    virtual void startRecording(std::filesystem::path root) = 0;
    virtual Task<void> stopRecording() = 0;
    // The game of the next session folder; ignored while a recording runs or finishes.
    virtual void setRecordingGame(std::optional<RecordingManifest::GameIdentity> game) = 0;

    // Starts the slot's clip (slots 0...3), or stops it when that slot plays.
    virtual void toggleClip(BroadcastClip clip, int slot) = 0;
    virtual void clearClipPlayback() = 0;
    // Copies the file into the session's "Clips" folder; answers the prepared clip or fails with
    // the error.
    virtual Task<BroadcastClip> importBroadcastClip(std::filesystem::path source,
                                                    std::filesystem::path root) = 0;

    // The waiting screen: a frame source, a highlight playlist, or the waiting slate.
    virtual void setPregame(bool on, std::shared_ptr<ProgramFrameStore> source,
                            std::optional<HighlightPlaylist> playlist) = 0;
    virtual void setHighlightGain(float decibels) = 0;

    virtual void captureReplay(std::filesystem::path root, ReplayOptions options) = 0;
    virtual void playReplay() = 0;
    virtual void returnToLive() = 0;
    virtual void resetReplay() = 0;
    // Answers once the engine took the request in; the import's outcome comes in the reports.
    virtual Task<void> importReplay(std::filesystem::path source, std::filesystem::path root) = 0;
};

}  // namespace quelvo
