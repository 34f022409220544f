#pragma once

#include <array>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <optional>

#include "capture/DeviceCapture.hpp"
#include "engine/EngineStatus.hpp"
#include "engine/HighlightPlayer.hpp"
#include "engine/MediaCapture.hpp"
#include "engine/ProgramFrameStore.hpp"
#include "engine/ProgramInputs.hpp"
#include "engine/ProgramRecording.hpp"
#include "graphics/ProgramComposer.hpp"
#include "outputs/ProgramPublishing.hpp"
#include "outputs/RecordingManifest.hpp"
#include "platform/Clock.hpp"
#include "platform/Executor.hpp"
#include "platform/ProgramActivity.hpp"
#include "replays/BroadcastClip.hpp"
#include "replays/ClipPlayout.hpp"
#include "replays/HighlightPlaylist.hpp"
#include "replays/ReplayCapture.hpp"
#include "replays/ReplayImport.hpp"
#include "replays/ReplayOptions.hpp"
#include "replays/ReplayPlayback.hpp"

namespace quelvo {

// Turns captured video and audio into the program. All state lives on the media executor
// ("quelvo.media" in the application); every control enqueues its work there in call order
// and returns at once, never throws, and leaves a refusal in `EngineStatus.lastError` or
// ignores it. While the program runs a 30 Hz timer renders every tick that fell due.
// Work queued for an engine that is gone does nothing.
//
// The application builds it through EngineAssembly (a serial queue labelled `mediaQueueLabel`,
// the system clocks, device captures, the renderer and the segment recorder around the parts
// it is given); tests give it a ManualExecutor and doubles.
class QuelvoEngine {
  public:
    static constexpr const char* mediaQueueLabel = "quelvo.media";

    struct Dependencies {
        std::shared_ptr<Executor> media;
        // The host clock that captures stamp their media with; the executor's when unset.
        std::shared_ptr<const MonotonicClock> clock;
        // Dates of session folders and scoreboard traces; the system's when unset.
        std::shared_ptr<const WallClock> wallClock;
        MediaCapture::Factory makeCapture;
        std::unique_ptr<ReplayCapture> replayCapture;
        std::function<std::shared_ptr<ReplayPlayback>()> makeReplayPlayback;
        std::shared_ptr<ReplayImport> replayImport;
        // Made on first use with the media executor.
        ClipPlayout::Factory makeClipPlayout;
        std::shared_ptr<BroadcastClipPreparer> clipPreparer;
        HighlightPlayer::PlaybackFactory makeHighlightPlayback;
        std::shared_ptr<ProgramPublishing> publisher;
        std::shared_ptr<ProgramComposer> composer;
        ProgramRecording::Factory makeRecording;
        // Called on the media executor at every start; none holds no activity.
        std::function<std::unique_ptr<ProgramActivity>()> beginActivity;
    };

    using StatusCallback = std::function<void(EngineStatus)>;

    static constexpr double reportInterval = 0.2;
    static constexpr std::size_t slotOneHistory = 20;

    explicit QuelvoEngine(Dependencies dependencies);

    // The devices the capture layers find now, answered at once.
    static std::vector<CaptureDevice> videoDevices(CapturePlatform& platform);
    static std::vector<CaptureDevice> audioDevices(CapturePlatform& platform);
    ~QuelvoEngine();
    QuelvoEngine(const QuelvoEngine&) = delete;
    QuelvoEngine& operator=(const QuelvoEngine&) = delete;

    // Ready once the engine's state, destroyed on the media executor after the engine goes, is
    // gone (or was dropped with the executor): only then may what was lent to it, the capture
    // platform above all, go too.
    std::shared_future<void> stateGone() const { return stateGone_; }

    // The finished program frame of each tick, and the newest frame of each camera slot.
    ProgramFrameStore& frames();
    std::array<ProgramFrameStore, 3>& cameraPreviews();
    ProgramPublishing& publisher();

    // Receives every report, synchronously on the media executor, as a copy.
    void setOnStatus(StatusCallback callback);

    // On a running program this is `select` without forcing the video.
    void start(ProgramInputs inputs);
    // Stops publishing at once on the caller's thread, then the clock, the captures and the
    // recording; `completion` runs exactly once on the media executor.
    void stop(std::function<void()> completion);

    // A new device choice; refused (with the reason in `lastError`) when two slots share a
    // device, a device would move between slots, or ambient equals commentary.
    void select(ProgramInputs inputs, bool forceVideo);
    // Puts a slot on air when it has a frame (slot one without a device always has its test
    // pattern) and no replay plays or prepares.
    void cutCamera(CameraSlot slot);
    void setPictureInPicture(PictureInPicture pip, CameraSlot inset);

    // Commentary and ambient settings, used from the next tick on.
    void setAudio(float gainDB, bool muted, bool testTone, std::int64_t delayMS);
    void setAmbient(float gainDB, bool muted, std::int64_t delayMS);

    // Overlays for the renderer; a scoreboard with a revision is traced onto the air.
    void setScoreboard(Scoreboard scoreboard, std::optional<std::uint64_t> traceRevision);
    void setScoreboardPlacement(ScoreboardPlacement placement);
    void setBanner(BroadcastBanner banner);
    void setBreakMessage(BreakMessage message);
    void setBreakDetails(BreakScreenDetails details);

    // Records into the session folder of the current game under `root` (only while running
    // and idle); stopping calls `completion` on the media executor once the files are done.
    void startRecording(std::filesystem::path root);
    void stopRecording(std::function<void()> completion);
    // The game of the next session folder; ignored while a recording runs or finishes.
    void setRecordingGame(std::optional<RecordingManifest::GameIdentity> game);

    // Broadcast clips in slots 0...3, played by the clip player.
    void toggleClip(BroadcastClip clip, int slot);
    void clearClipPlayback();
    // Copies the file into the session's "Clips" folder; `completion` runs once, on the
    // preparer's thread (or the media executor when no session folder can be made).
    void importBroadcastClip(std::filesystem::path source, std::filesystem::path root,
                             BroadcastClipPreparer::Completion completion);

    // The waiting screen: a frame source, a highlight playlist, or the waiting slate.
    void setPregame(bool on, std::shared_ptr<ProgramFrameStore> source,
                    std::optional<HighlightPlaylist> playlist);
    void setHighlightGain(float decibels);

    void captureReplay(std::filesystem::path root, ReplayOptions options);
    void playReplay();
    void returnToLive();
    void resetReplay();
    // `acknowledged` runs on the media executor once the drop was taken in.
    void importReplay(std::filesystem::path source, std::filesystem::path root,
                      std::function<void()> acknowledged);

  private:
    class State;
    std::shared_future<void> stateGone_;
    std::shared_ptr<State> state_;
};

}  // namespace quelvo
