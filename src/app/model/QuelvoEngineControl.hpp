#pragma once

#include <memory>

#include "engine/QuelvoEngine.hpp"
#include "model/EngineControl.hpp"

namespace quelvo {

// The real program engine behind the model's engine interface.
class QuelvoEngineControl final : public EngineControl {
  public:
    explicit QuelvoEngineControl(std::unique_ptr<QuelvoEngine> engine);

    QuelvoEngine& engine() { return *engine_; }

    // Lets go of `control` and, when that was the last hold on it, waits until the engine's
    // state is gone from its media executor, so that what was lent to it may go next. Never on
    // the media executor itself.
    static void release(std::shared_ptr<QuelvoEngineControl>& control);

    void setOnStatus(StatusCallback callback) override;
    void start(ProgramInputs inputs) override;
    void stop(std::function<void()> completion) override;
    void startRecording(std::filesystem::path root) override;
    void stopRecording(std::function<void()> completion) override;
    void setRecordingGame(std::optional<RecordingManifest::GameIdentity> game) override;
    void setAudio(float gainDB, bool muted, bool testTone, std::int64_t delayMS) override;
    void setAmbient(float gainDB, bool muted, std::int64_t delayMS) override;
    void setPictureInPicture(PictureInPicture pip, CameraSlot camera) override;
    void setScoreboard(Scoreboard board, std::optional<std::uint64_t> traceRevision) override;
    void setScoreboardPlacement(ScoreboardPlacement placement) override;
    void setBanner(BroadcastBanner banner) override;
    void setBreakMessage(BreakMessage message) override;
    void setBreakDetails(BreakScreenDetails details) override;
    void setPregame(bool on, std::shared_ptr<ProgramFrameStore> source,
                    std::optional<HighlightPlaylist> playlist) override;
    void clearClipPlayback() override;
    void toggleClip(BroadcastClip clip, int slot) override;
    void importBroadcastClip(std::filesystem::path source, std::filesystem::path root,
                             BroadcastClipPreparer::Completion completion) override;
    void captureReplay(std::filesystem::path root, ReplayOptions options) override;
    void importReplay(std::filesystem::path source, std::filesystem::path root,
                      std::function<void()> acknowledged) override;

  private:
    std::unique_ptr<QuelvoEngine> engine_;
};

}  // namespace quelvo
