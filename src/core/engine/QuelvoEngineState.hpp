#pragma once

#include <bit>
#include <deque>
#include <limits>
#include <memory>
#include <string>

#include "base/QuelvoError.hpp"
#include "engine/AudioInput.hpp"
#include "engine/CameraRouting.hpp"
#include "engine/EngineContext.hpp"
#include "engine/FrameClock.hpp"
#include "engine/QuelvoEngine.hpp"
#include "engine/RecordingSession.hpp"
#include "engine/ReplayControl.hpp"
#include "graphics/PiPFrames.hpp"

namespace quelvo {

// The engine's state, all of it on the media executor: the controls in QuelvoEngine.cpp, the
// tick in QuelvoEngineTick.cpp.
class QuelvoEngine::State : public std::enable_shared_from_this<State> {
  public:
    // Made on the media executor, which destroys it too.
    State(Dependencies dependencies, std::shared_ptr<Monitors> monitors);
    // Parts that hop back through the state need its weak self, which exists only once the
    // state is owned: the engine's first call.
    void assemble();

    void start(const ProgramInputs& inputs);
    void stop(std::function<void()> completion);
    void select(const ProgramInputs& inputs, bool forceVideo);
    void cutCamera(CameraSlot slot);
    void setPictureInPicture(const PictureInPicture& pip, CameraSlot inset);
    void setAudio(float gainDB, bool muted, bool testTone, std::int64_t delayMS);
    void setAmbient(float gainDB, bool muted, std::int64_t delayMS);
    void markScoreboardRendered(const Scoreboard& board, std::optional<std::uint64_t> revision);
    void startRecording(const std::filesystem::path& root);
    void finishRecording(std::optional<QuelvoError> error, std::function<void()> completion);
    void setRecordingGame(std::optional<RecordingManifest::GameIdentity> game);
    void toggleClip(const BroadcastClip& clip, int slot);
    void clearClipPlayback();
    void importBroadcastClip(const std::filesystem::path& source, const std::filesystem::path& root,
                             BroadcastClipPreparer::Completion completion);
    void setPregame(bool on, std::shared_ptr<ProgramFrameStore> source,
                    std::optional<HighlightPlaylist> playlist);
    void setOnStatus(StatusCallback callback) { onStatus_ = std::move(callback); }

    std::shared_ptr<ProgramPublishing> publisher;
    std::shared_ptr<ProgramComposer> composer;
    std::unique_ptr<HighlightPlayer> highlights;
    std::unique_ptr<ReplayControl> replay;

  private:
    // Before a slot's first frame.
    static constexpr double noFrameYet = -std::numeric_limits<double>::infinity();
    // The single-precision value of 20 log10(0.05).
    static constexpr float defaultAmbientGain = std::bit_cast<float>(0xC1D02A30u);
    static_assert(defaultAmbientGain == -26.020599365234375f);
    // Phone cameras on the local network, whose frames may come late and in bursts.
    static bool isNetworkCamera(const std::string& identifier) {
        return identifier.starts_with("lan:");
    }

    double now() const { return toSeconds(clock_->now()); }
    void report() {
        if (onStatus_) onStatus_(status_);
    }
    EngineContext context();
    ClipPlayout& clipPlayout();
    void mirrorClips() { status_.clips = clipPlayout().status(); }
    bool visualClipBusy() { return clipPlayout().status().hasVisual(); }
    void takeWaitingScreenOff();

    MediaCapture& captureFor(std::unique_ptr<MediaCapture>& slot);
    MediaCapture::Callbacks callbacksFor(std::size_t capture);
    AudioInput* audioOf(std::size_t capture);
    const std::string& deviceOf(CameraSlot slot) const;
    void takeFrame(CameraSlot slot, const CameraFrame& frame, double time);
    void resetFrames(CameraSlot slot);
    void takeFormat(CameraSlot slot, const std::string& format);
    void captureStatus(std::size_t capture, const std::string& kind, bool ok,
                       const std::string& message);
    void cameraStatus(CameraSlot slot, bool ok, const std::string& message);
    bool refused(const ProgramInputs& inputs, const ProgramInputs* running);
    void clearMedia();
    void stopCaptures(std::size_t next, std::function<void()> completion);
    void stopFinished();

    void renderTick();
    // How old a slot's newest frame may be and still be shown.
    static double maximumAge(const std::string& identifier);
    void renderFrame(double now);
    std::array<FrameRef, 3> sourceFrames(double frameTime, double now);
    void updateSignals(const std::array<FrameRef, 3>& sources, double now);
    void updateLiveness(double now);
    FrameRef compose(const FrameRef& camera, const FrameRef& inset, const FrameRef& highlight);
    FrameRef overlayReplay(FrameRef program, const FrameRef& replayPicture);
    void traceScoreboard(bool covered);
    void reportPeriodically(double now);

    std::shared_ptr<Executor> media_;
    std::shared_ptr<const MonotonicClock> clock_;
    std::shared_ptr<const WallClock> wallClock_;
    MediaCapture::Factory makeCapture_;
    std::unique_ptr<ReplayCapture> replayCapture_;
    std::function<std::shared_ptr<ReplayPlayback>()> makeReplayPlayback_;
    std::shared_ptr<ReplayImport> replayImport_;
    ClipPlayout::Factory makeClipPlayout_;
    std::shared_ptr<BroadcastClipPreparer> clipPreparer_;
    HighlightPlayer::PlaybackFactory makeHighlightPlayback_;
    ProgramRecording::Factory makeRecording_;
    std::function<std::unique_ptr<ProgramActivity>()> beginActivity_;
    StatusCallback onStatus_;
    std::shared_ptr<Monitors> monitors_;

    // Slot one with the commentary microphone, ambient, slot two, slot three: stop order.
    std::array<std::unique_ptr<MediaCapture>, 4> captures_;
    std::unique_ptr<MediaCapture>& capture_ = captures_[0];
    std::unique_ptr<MediaCapture>& ambientCapture_ = captures_[1];
    std::unique_ptr<MediaCapture>& secondaryCapture_ = captures_[2];
    std::unique_ptr<MediaCapture>& thirdCapture_ = captures_[3];
    std::unique_ptr<ClipPlayout> clipPlayout_;
    std::unique_ptr<RecordingSession> recording_;

    std::shared_ptr<TimerHandle> timer_;
    // A start that arrives while a stop still winds the captures down waits for its end, so
    // that the old stop cannot stop the new run's devices.
    int stopsInFlight_ = 0;
    std::optional<ProgramInputs> startAfterStop_;
    std::unique_ptr<ProgramActivity> programActivity_;
    std::optional<double> lastRenderCallback_;

    AudioInput commentary_;
    AudioInput ambient_{defaultAmbientGain, true};
    std::deque<std::pair<double, CameraFrame>> cameras_;
    PiPFrames<CameraFrame> secondaryFrames_;
    PiPFrames<CameraFrame> thirdFrames_;
    double lastVideoTime_ = noFrameYet;
    FrameClock frameClock_;

    bool tone_ = false;
    ProgramInputs selected_;
    CameraRouting cameraRouting_;
    PictureInPicture pictureInPicture_;
    std::shared_ptr<ProgramFrameStore> pregameSource_;

    EngineStatus status_;
    double reportedAt_ = 0;
    AudioLevel mixMeterWindow_;
    // Enough idle pictures for every encoder queue to be full at once.
    I420FramePool i420Pool_{QuelvoFormat::width, QuelvoFormat::height, 16};
};

}  // namespace quelvo
