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
#include "engine/EngineControl.hpp"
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
#include "platform/SequenceBound.hpp"
#include "replays/BroadcastClip.hpp"
#include "replays/ClipPlayout.hpp"
#include "replays/HighlightPlaylist.hpp"
#include "replays/ReplayCapture.hpp"
#include "replays/ReplayImport.hpp"
#include "replays/ReplayOptions.hpp"
#include "replays/ReplayPlayback.hpp"

namespace quelvo {

// Turns captured video and audio into the program. All state lives on the media executor
// ("quelvo.media" in the application), bound to it: each command of EngineControl reaches it
// there as one task, in call order. While the program runs a 30 Hz timer renders every tick
// that fell due.
//
// The application builds it through EngineAssembly (a serial queue labelled `mediaQueueLabel`,
// the system clocks, device captures, the renderer and the segment recorder around the parts
// it is given); tests give it a ManualExecutor and doubles.
class QuelvoEngine final : public EngineControl {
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
    std::shared_future<void> stateGone() const { return state_.gone(); }
    // Lets go of `engine` and, when that was the last hold on it, waits until its state is
    // gone. Never on the media executor itself.
    static void release(std::shared_ptr<QuelvoEngine>& engine);

    // The finished program frame of each tick, and the newest frame of each camera slot.
    ProgramFrameStore& frames();
    std::array<ProgramFrameStore, 3>& cameraPreviews();

    void setOnStatus(StatusCallback callback) override;
    void start(ProgramInputs inputs) override;
    Task<void> stop() override;
    void select(ProgramInputs inputs, bool forceVideo) override;
    void cutCamera(CameraSlot slot) override;
    void setPictureInPicture(PictureInPicture pip, CameraSlot inset) override;
    void setAudio(float gainDB, bool muted, bool testTone, std::int64_t delayMS) override;
    void setAmbient(float gainDB, bool muted, std::int64_t delayMS) override;
    void setScoreboard(ScoreboardUpdate update) override;
    void setScoreboardPlacement(ScoreboardPlacement placement) override;
    void setBanner(BroadcastBanner banner) override;
    void setBreakMessage(BreakMessage message) override;
    void setBreakDetails(BreakScreenDetails details) override;
    void startRecording(std::filesystem::path root) override;
    Task<void> stopRecording() override;
    void setRecordingGame(std::optional<RecordingManifest::GameIdentity> game) override;
    void toggleClip(BroadcastClip clip, int slot) override;
    void clearClipPlayback() override;
    Task<BroadcastClip> importBroadcastClip(std::filesystem::path source,
                                            std::filesystem::path root) override;
    void setPregame(bool on, std::shared_ptr<ProgramFrameStore> source,
                    std::optional<HighlightPlaylist> playlist) override;
    void setHighlightGain(float decibels) override;
    void captureReplay(std::filesystem::path root, ReplayOptions options) override;
    void playReplay() override;
    void returnToLive() override;
    void resetReplay() override;
    Task<void> importReplay(std::filesystem::path source, std::filesystem::path root) override;

  private:
    class State;
    // What the main thread reads while the state writes it.
    struct Monitors {
        ProgramFrameStore program;
        std::array<ProgramFrameStore, 3> cameras;
    };

    std::shared_ptr<Monitors> monitors_ = std::make_shared<Monitors>();
    std::shared_ptr<ProgramPublishing> publisher_;
    SequenceBound<State> state_;
};

}  // namespace quelvo
