#include "engine/QuelvoEngine.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <deque>
#include <limits>
#include <random>
#include <stdexcept>
#include <utility>

#include "base/QuelvoError.hpp"
#include "engine/CameraRouting.hpp"
#include "engine/FrameClock.hpp"
#include "engine/RecordingSession.hpp"
#include "engine/ReplayControl.hpp"
#include "graphics/PiPFrames.hpp"
#include "media/AudioDelay.hpp"
#include "media/AudioGain.hpp"
#include "media/AudioMix.hpp"
#include "media/AudioTimeline.hpp"
#include "media/QuelvoFormat.hpp"
#include "media/TestTone.hpp"

namespace quelvo {

namespace {

constexpr double minusInfinity = -std::numeric_limits<double>::infinity();
constexpr Nanoseconds framePeriod{33'333'333};
constexpr Nanoseconds frameLeeway = std::chrono::milliseconds(2);
constexpr double audioLiveSeconds = 0.8;
constexpr double slotMaximumAge = 1.0;
constexpr double networkSlotMaximumAge = 3.0;

constexpr const char* pauseMessage =
    "Program paused for more than 3 seconds. Recording stopped safely; start a new recording.";

bool isNetworkCamera(const std::string& identifier) {
    return identifier.starts_with("lan:");
}

double maximumAge(const std::string& identifier) {
    return isNetworkCamera(identifier) ? networkSlotMaximumAge : slotMaximumAge;
}

// The single-precision value of 20 log10(0.05).
constexpr float defaultAmbientGain = std::bit_cast<float>(0xC1D02A30u);
static_assert(defaultAmbientGain == -26.020599365234375f);

}  // namespace

class QuelvoEngine::Core : public std::enable_shared_from_this<Core> {
  public:
    explicit Core(Dependencies dependencies);
    // Parts that hop back through the engine need its weak self, which exists only once the
    // engine is owned.
    void assemble();

    void start(const ProgramInputs& inputs);
    void stop(std::function<void()> completion);
    void select(const ProgramInputs& inputs, bool forceVideo);
    void cutCamera(CameraSlot slot);
    void setPictureInPicture(const PictureInPicture& pip, CameraSlot inset);
    void setAudio(float gainDB, bool muted, bool testTone, std::int64_t delayMS);
    void setAmbient(float gainDB, bool muted, std::int64_t delayMS);
    void setScoreboard(const Scoreboard& scoreboard, std::optional<std::uint64_t> revision);
    void startRecording(const std::filesystem::path& root);
    void finishRecording(const std::optional<std::string>& error, std::function<void()> completion);
    void setRecordingGame(std::optional<RecordingManifest::GameIdentity> game);
    void toggleClip(const BroadcastClip& clip, int slot);
    void clearClipPlayback();
    void importBroadcastClip(const std::filesystem::path& source, const std::filesystem::path& root,
                             BroadcastClipPreparer::Completion completion);
    void setPregame(bool on, std::shared_ptr<ProgramFrameStore> source,
                    std::optional<HighlightPlaylist> playlist);
    void setOnStatus(StatusCallback callback) { onStatus_ = std::move(callback); }

    // Runs `work` on the media executor while the engine still exists.
    void enqueue(std::function<void(Core&)> work);

    ProgramFrameStore frames;
    std::array<ProgramFrameStore, 3> cameraPreviews;
    std::shared_ptr<ProgramPublishing> publisher;
    std::shared_ptr<ProgramComposer> composer;
    std::unique_ptr<HighlightPlayer> highlights;
    std::unique_ptr<ReplayControl> replay;

  private:
    double now() const { return toSeconds(clock_->now()); }
    void report() {
        if (onStatus_) onStatus_(status_);
    }
    EngineContext context();
    ClipPlayout& clipPlayout();
    void mirrorClips() { status_.clips = clipPlayout().status(); }
    bool visualClipBusy() {
        const ClipPlayoutStatus clips = clipPlayout().status();
        return clips.visualSlot || clips.preparingVisual;
    }
    void takeWaitingScreenOff();

    MediaCapture& captureFor(std::unique_ptr<MediaCapture>& slot);
    MediaCapture::Callbacks callbacksFor(std::size_t capture);
    void clearMedia();
    void stopCaptures(std::size_t next, std::function<void()> completion);
    void stopFinished();

    void renderTick();
    void renderFrame(double now);
    std::array<FrameRef, 3> sourceFrames(double frameTime, double now);
    void updateSignals(const std::array<FrameRef, 3>& sources, double now);
    void updateLiveness(double now);
    std::vector<float> commentaryAudio(double frameTime);
    std::vector<float> ambientAudio(double frameTime);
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
    std::function<std::unique_ptr<ClipPlayout>(Executor&)> makeClipPlayout_;
    std::shared_ptr<BroadcastClipPreparer> clipPreparer_;
    HighlightPlayer::PlaybackFactory makeHighlightPlayback_;
    std::uint64_t shuffleSeed_;
    ProgramRecording::Factory makeRecording_;
    std::function<std::unique_ptr<ProgramActivity>()> beginActivity_;
    StatusCallback onStatus_;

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

    AudioTimeline timeline_;
    AudioTimeline ambientTimeline_;
    AudioDelay audioDelay_;
    AudioDelay ambientDelay_;
    std::deque<std::pair<double, CameraFrame>> cameras_;
    PiPFrames<CameraFrame> secondaryFrames_;
    PiPFrames<CameraFrame> thirdFrames_;
    double lastVideoTime_ = minusInfinity;
    double lastAudioTime_ = minusInfinity;
    double lastAmbientTime_ = minusInfinity;
    FrameClock frameClock_;

    float gain_ = 0;
    bool muted_ = false;
    float ambientGain_ = defaultAmbientGain;
    bool ambientMuted_ = true;
    bool tone_ = false;
    ProgramInputs selected_;
    CameraRouting cameraRouting_;
    PictureInPicture pictureInPicture_;
    std::shared_ptr<ProgramFrameStore> pregameSource_;

    EngineStatus status_;
    double reportedAt_ = 0;
    AudioLevel meterWindow_;
    AudioLevel ambientMeterWindow_;
    AudioLevel mixMeterWindow_;
    // Enough idle pictures for every encoder queue to be full at once.
    I420FramePool i420Pool_{QuelvoFormat::width, QuelvoFormat::height, 16};
};

QuelvoEngine::Core::Core(Dependencies dependencies)
    : publisher(std::move(dependencies.publisher)),
      composer(std::move(dependencies.composer)),
      media_(std::move(dependencies.media)),
      clock_(std::move(dependencies.clock)),
      wallClock_(std::move(dependencies.wallClock)),
      makeCapture_(std::move(dependencies.makeCapture)),
      replayCapture_(std::move(dependencies.replayCapture)),
      makeReplayPlayback_(std::move(dependencies.makeReplayPlayback)),
      replayImport_(std::move(dependencies.replayImport)),
      makeClipPlayout_(std::move(dependencies.makeClipPlayout)),
      clipPreparer_(std::move(dependencies.clipPreparer)),
      makeHighlightPlayback_(std::move(dependencies.makeHighlightPlayback)),
      shuffleSeed_(dependencies.shuffleSeed.value_or(std::random_device{}())),
      makeRecording_(std::move(dependencies.makeRecording)),
      beginActivity_(std::move(dependencies.beginActivity)) {
    if (!media_ || !makeCapture_ || !replayCapture_ || !makeReplayPlayback_ || !replayImport_ ||
        !makeClipPlayout_ || !clipPreparer_ || !makeHighlightPlayback_ || !publisher || !composer ||
        !makeRecording_) {
        throw std::invalid_argument("the engine needs its media executor and its components");
    }
    if (!clock_) clock_ = std::shared_ptr<const MonotonicClock>(media_, &media_->clock());
    if (!wallClock_) wallClock_ = std::make_shared<SystemWallClock>();
}

EngineContext QuelvoEngine::Core::context() {
    return EngineContext{
        status_,
        [this] { report(); },
        [this] { return frameClock_.tick(); },
        [weak = weak_from_this(), media = media_](std::function<void()> work,
                                                  std::function<void()> whenGone) {
            media->post([weak, work = std::move(work), whenGone = std::move(whenGone)] {
                if (auto core = weak.lock()) {
                    work();
                } else if (whenGone) {
                    whenGone();
                }
            });
        },
    };
}

void QuelvoEngine::Core::assemble() {
    recording_ = std::make_unique<RecordingSession>(context(), *media_, makeRecording_, wallClock_);
    highlights = std::make_unique<HighlightPlayer>(context(), makeHighlightPlayback_, shuffleSeed_);
    replay = std::make_unique<ReplayControl>(
        context(),
        ReplayControl::Parts{
            *replayCapture_,
            makeReplayPlayback_,
            replayImport_,
            [this](const std::filesystem::path& root) { return recording_->sessionFolder(root); },
            [this] { return visualClipBusy(); },
        });
}

void QuelvoEngine::Core::enqueue(std::function<void(Core&)> work) {
    media_->post([weak = weak_from_this(), work = std::move(work)] {
        if (auto core = weak.lock()) work(*core);
    });
}

ClipPlayout& QuelvoEngine::Core::clipPlayout() {
    if (!clipPlayout_) clipPlayout_ = makeClipPlayout_(*media_);
    return *clipPlayout_;
}

// A capture gets its callbacks as soon as it exists, before its first selection.
MediaCapture& QuelvoEngine::Core::captureFor(std::unique_ptr<MediaCapture>& slot) {
    if (!slot) {
        slot = makeCapture_(*media_);
        slot->setCallbacks(callbacksFor(std::size_t(&slot - captures_.data())));
    }
    return *slot;
}

// Captures call back on the media executor; each callback holds the engine weakly.
MediaCapture::Callbacks QuelvoEngine::Core::callbacksFor(std::size_t capture) {
    auto weak = weak_from_this();
    auto on = [weak](auto handler) {
        return [weak, handler](auto&&... arguments) {
            if (auto core = weak.lock()) handler(*core, arguments...);
        };
    };

    MediaCapture::Callbacks third;
    third.onVideoFormat = on([](Core& c, const std::string& format) {
        c.status_.signal(CameraSlot::three).format = format;
    });
    third.onVideo = on(
        [](Core& c, const CameraFrame& frame, double time) { c.thirdFrames_.append(frame, time); });
    third.onVideoReset = on([](Core& c) { c.thirdFrames_ = {}; });
    third.onStatus = on([](Core& c, const std::string& kind, bool ok, const std::string& message) {
        if (kind != "video") return;
        c.status_.signal(CameraSlot::three).message = message;
        if (!ok && !isNetworkCamera(c.selected_.thirdVideo)) {
            c.status_.signal(CameraSlot::three).healthy = false;
        }
        c.report();
    });
    if (capture == 3) return third;

    MediaCapture::Callbacks secondary;
    secondary.onVideoFormat = on([](Core& c, const std::string& format) {
        c.status_.secondaryFormat = format;
        c.status_.signal(CameraSlot::two).format = format;
    });
    secondary.onVideo = on([](Core& c, const CameraFrame& frame, double time) {
        c.secondaryFrames_.append(frame, time);
    });
    secondary.onVideoReset = on([](Core& c) { c.secondaryFrames_ = {}; });
    secondary.onStatus =
        on([](Core& c, const std::string& kind, bool ok, const std::string& message) {
            if (kind != "video") return;
            c.status_.secondaryCamera = message;
            c.status_.signal(CameraSlot::two).message = message;
            if (!ok && !isNetworkCamera(c.selected_.secondaryVideo)) {
                c.status_.secondaryHealthy = false;
                c.status_.pipOnAir = false;
            }
            c.report();
        });
    if (capture == 2) return secondary;

    MediaCapture::Callbacks primary;
    primary.onVideoFormat = on([](Core& c, const std::string& format) {
        c.status_.signal(CameraSlot::one).format = format;
    });
    primary.onVideoReset = on([](Core& c) {
        c.cameras_.clear();
        c.lastVideoTime_ = minusInfinity;
    });
    // Media without a usable time stamp cannot be placed on the program's clock.
    primary.onVideo = on([](Core& c, const CameraFrame& frame, double time) {
        if (!std::isfinite(time)) return;
        c.lastVideoTime_ = time;
        c.cameras_.emplace_back(time, frame);
        while (c.cameras_.size() > slotOneHistory) c.cameras_.pop_front();
    });
    primary.onAudio = on([](Core& c, const std::vector<float>& samples, double time) {
        if (!std::isfinite(time)) return;
        c.lastAudioTime_ = time;
        c.timeline_.enqueue(samples, time);
    });
    primary.onAudioReset = on([](Core& c) {
        c.timeline_.clear();
        c.audioDelay_.clear();
        c.lastAudioTime_ = minusInfinity;
    });
    primary.onStatus =
        on([](Core& c, const std::string& kind, bool ok, const std::string& message) {
            if (kind == "video") {
                c.status_.signal(CameraSlot::one).message = message;
            } else {
                c.status_.audio = message;
                c.status_.audioHealthy = ok;
            }
            c.report();
        });

    MediaCapture::Callbacks ambient;
    ambient.onAudio = on([](Core& c, const std::vector<float>& samples, double time) {
        if (!std::isfinite(time)) return;
        c.lastAmbientTime_ = time;
        c.ambientTimeline_.enqueue(samples, time);
    });
    ambient.onAudioReset = on([](Core& c) {
        c.ambientTimeline_.clear();
        c.ambientDelay_.clear();
        c.lastAmbientTime_ = minusInfinity;
    });
    ambient.onStatus =
        on([](Core& c, const std::string& kind, bool ok, const std::string& message) {
            if (kind != "audio") return;
            c.status_.ambient = message;
            c.status_.ambientHealthy = ok;
            c.report();
        });

    return capture == 0 ? primary : ambient;
}

void QuelvoEngine::Core::clearMedia() {
    cameras_.clear();
    secondaryFrames_ = {};
    thirdFrames_ = {};
    timeline_.clear();
    ambientTimeline_.clear();
    audioDelay_.clear();
    ambientDelay_.clear();
}

void QuelvoEngine::Core::start(const ProgramInputs& inputs) {
    // A running program keeps its epoch, tick and status and takes the inputs as a selection.
    if (status_.running && stopsInFlight_ == 0) {
        select(inputs, false);
        return;
    }
    const CameraRouting::SlotDevices slots{inputs.video, inputs.secondaryVideo, inputs.thirdVideo};
    std::optional<std::string> refusal;
    if (!CameraRouting::distinct(slots)) {
        refusal = "Choose a different device for each camera slot.";
    } else if (!inputs.ambient.empty() && inputs.ambient == inputs.audio) {
        refusal = "Choose different devices for Ambient and Commentator 1.";
    }
    if (refusal) {
        status_.lastError = refusal;
        report();
        return;
    }
    if (stopsInFlight_ > 0) {
        startAfterStop_ = inputs;
        return;
    }

    cameraRouting_ = CameraRouting{};
    selected_ = inputs;
    for (auto& capture : captures_) captureFor(capture);

    frameClock_.start(now());
    clearMedia();
    meterWindow_ = ambientMeterWindow_ = mixMeterWindow_ = AudioLevel{};
    lastVideoTime_ = lastAudioTime_ = lastAmbientTime_ = minusInfinity;

    // A loaded replay clip survives a restart; the rest of the replay state starts fresh.
    const ReplayStatus kept = status_.replay;
    status_ = EngineStatus{};
    status_.running = true;
    status_.audioConfigured = !inputs.audio.empty();
    status_.ambientConfigured = !inputs.ambient.empty();
    status_.replay.clipURL = kept.clipURL;
    status_.replay.clipDuration = kept.clipDuration;
    status_.replay.capturedOptions = kept.capturedOptions;
    status_.replay.imported = kept.imported;
    status_.replay.isStill = kept.isStill;
    status_.replay.importing = kept.importing;
    status_.camera = inputs.video.empty() ? "Test slate" : "Connecting…";
    status_.audio = inputs.audio.empty() ? "No input selected" : "Connecting…";
    status_.ambient = inputs.ambient.empty() ? "No input selected" : "Connecting…";
    status_.secondaryCamera = inputs.secondaryVideo.empty() ? "Off" : "Connecting…";

    programActivity_ = beginActivity_ ? beginActivity_() : nullptr;
    lastRenderCallback_.reset();
    replay->begin();

    capture_->select(inputs.video, inputs.audio, inputs.videoMode, false);
    ambientCapture_->select("", inputs.ambient, VideoInputMode::automatic, false);
    secondaryCapture_->select(inputs.secondaryVideo, "", inputs.secondaryMode, false);
    thirdCapture_->select(inputs.thirdVideo, "", inputs.thirdMode, false);

    // The handle is filled before the first event can run: we are on the media executor.
    timer_ = std::make_shared<TimerHandle>();
    *timer_ = media_->repeat(media_->clock().now(), framePeriod, frameLeeway,
                             [weak = weak_from_this(), timer = timer_] {
                                 if (auto core = weak.lock()) {
                                     core->renderTick();
                                 } else {
                                     timer->cancel();
                                 }
                             });
    report();
}

void QuelvoEngine::Core::stop(std::function<void()> completion) {
    startAfterStop_.reset();
    ++stopsInFlight_;
    if (timer_) timer_->cancel();
    timer_.reset();
    status_.running = false;
    programActivity_.reset();
    lastRenderCallback_.reset();

    clipPlayout().stopVisual();
    clipPlayout().stopAudio();
    clipPlayout().clearIssue();
    mirrorClips();
    takeWaitingScreenOff();
    for (ProgramFrameStore& preview : cameraPreviews) preview.publish(nullptr);
    replay->end();

    status_.cameraHealthy = false;
    status_.ambientHealthy = false;
    status_.secondaryHealthy = false;
    status_.pipOnAir = false;
    status_.audioHealthy = false;
    for (CameraSignal& signal : status_.cameras) {
        signal.healthy = false;
        signal.weakConnection = false;
        signal.holdingFrame = false;
    }
    status_.secondaryCamera = selected_.secondaryVideo.empty() ? "Off" : "Stopped";
    stopCaptures(0, std::move(completion));
}

// One capture after the other, each when the previous one's completion came back.
void QuelvoEngine::Core::stopCaptures(std::size_t next, std::function<void()> completion) {
    if (next == captures_.size()) {
        clearMedia();
        finishRecording(std::nullopt,
                        [weak = weak_from_this(), completion = std::move(completion)] {
                            auto core = weak.lock();
                            if (core) core->report();
                            if (completion) completion();
                            if (core) core->stopFinished();
                        });
        return;
    }
    captureFor(captures_[next])
        .stop([weak = weak_from_this(), next, completion = std::move(completion)]() mutable {
            if (auto core = weak.lock()) core->stopCaptures(next + 1, std::move(completion));
        });
}

void QuelvoEngine::Core::stopFinished() {
    if (--stopsInFlight_ > 0 || !startAfterStop_) return;
    start(*std::exchange(startAfterStop_, std::nullopt));
}

void QuelvoEngine::Core::select(const ProgramInputs& in, bool forceVideo) {
    const CameraRouting::SlotDevices to{in.video, in.secondaryVideo, in.thirdVideo};
    const CameraRouting::SlotDevices from{selected_.video, selected_.secondaryVideo,
                                          selected_.thirdVideo};
    std::optional<std::string> refusal;
    if (!CameraRouting::distinct(to)) {
        refusal = "Choose a different device for each camera slot.";
    } else if (CameraRouting::swapsDevices(from, to)) {
        refusal =
            "Stop the program before moving devices between camera slots. Use camera buttons "
            "for live cuts.";
    } else if (!in.ambient.empty() && in.ambient == in.audio) {
        refusal = "Choose different devices for Ambient and Commentator 1.";
    }
    if (refusal) {
        status_.lastError = refusal;
        report();
        return;
    }

    if (in.video != selected_.video || in.videoMode != selected_.videoMode || forceVideo) {
        cameras_.clear();
        lastVideoTime_ = minusInfinity;
        status_.cameraHealthy = false;
        status_.cameraFormat.clear();
        status_.camera = in.video.empty() ? "Test slate" : "Connecting…";
    }
    if (in.audio != selected_.audio) {
        timeline_.clear();
        audioDelay_.clear();
        lastAudioTime_ = minusInfinity;
    }
    if (in.ambient != selected_.ambient) {
        ambientTimeline_.clear();
        ambientDelay_.clear();
        lastAmbientTime_ = minusInfinity;
    }
    selected_.video = in.video;
    selected_.audio = in.audio;
    selected_.ambient = in.ambient;
    selected_.videoMode = in.videoMode;
    status_.audioConfigured = !in.audio.empty();
    status_.ambientConfigured = !in.ambient.empty();

    if (in.secondaryVideo != selected_.secondaryVideo ||
        in.secondaryMode != selected_.secondaryMode) {
        secondaryFrames_ = {};
        status_.secondaryHealthy = false;
        status_.pipOnAir = false;
        status_.secondaryFormat.clear();
        status_.secondaryCamera = in.secondaryVideo.empty() ? "Off" : "Connecting…";
    }
    selected_.secondaryVideo = in.secondaryVideo;
    selected_.secondaryMode = in.secondaryMode;

    if (in.thirdVideo != selected_.thirdVideo || in.thirdMode != selected_.thirdMode) {
        thirdFrames_ = {};
        status_.signal(CameraSlot::three) = CameraSignal{};
    }
    selected_.thirdVideo = in.thirdVideo;
    selected_.thirdMode = in.thirdMode;

    captureFor(capture_).select(in.video, in.audio, in.videoMode, forceVideo);
    captureFor(ambientCapture_).select("", in.ambient, VideoInputMode::automatic, false);
    captureFor(secondaryCapture_).select(in.secondaryVideo, "", in.secondaryMode, false);
    captureFor(thirdCapture_).select(in.thirdVideo, "", in.thirdMode, false);
}

void QuelvoEngine::Core::takeWaitingScreenOff() {
    status_.pregame = false;
    pregameSource_.reset();
    highlights->stop();
}

void QuelvoEngine::Core::cutCamera(CameraSlot slot) {
    if (!status_.running) return;
    const auto sources = sourceFrames(frameClock_.frameTime(frameClock_.tick()), now());
    const bool available =
        sources[CameraSlots::index(slot)] || (slot == CameraSlot::one && selected_.video.empty());
    if (replay->onAir() || !available) return;
    cameraRouting_.active = slot;
    clipPlayout().stopVisual();
    mirrorClips();
    takeWaitingScreenOff();
    status_.activeCamera = slot;
    report();
}

void QuelvoEngine::Core::setPictureInPicture(const PictureInPicture& pip, CameraSlot inset) {
    pictureInPicture_ = pip;
    cameraRouting_.inset = inset;
}

void QuelvoEngine::Core::setAudio(float gainDB, bool muted, bool testTone, std::int64_t delayMS) {
    gain_ = gainDB;
    muted_ = muted;
    tone_ = testTone;
    audioDelay_.set(delayMS);
}

void QuelvoEngine::Core::setAmbient(float gainDB, bool muted, std::int64_t delayMS) {
    ambientGain_ = gainDB;
    ambientMuted_ = muted;
    ambientDelay_.set(delayMS);
}

void QuelvoEngine::Core::setScoreboard(const Scoreboard& board,
                                       std::optional<std::uint64_t> revision) {
    composer->update(board);
    if (!revision) {
        status_.scoreboardRendered.reset();
        return;
    }
    status_.scoreboardRendered = ScoreboardRenderTrace::make(
        *revision,
        ScoreboardTraceValues::make(board.homeScore, board.awayScore, board.homeSets,
                                    board.awaySets, board.stage),
        board.enabled, board.controllerClock, wallClock_->now());
}

void QuelvoEngine::Core::startRecording(const std::filesystem::path& root) {
    if (!status_.running) return;
    recording_->start(root, frameClock_.tick() + 1);
}

void QuelvoEngine::Core::finishRecording(const std::optional<std::string>& error,
                                         std::function<void()> completion) {
    recording_->finish(error, std::move(completion));
}

void QuelvoEngine::Core::setRecordingGame(std::optional<RecordingManifest::GameIdentity> game) {
    if (!recording_->setGame(std::move(game))) return;
    replay->forgetAll(status_.running);
}

void QuelvoEngine::Core::toggleClip(const BroadcastClip& clip, int slot) {
    if (!status_.running) return;
    const ReplayStatus& r = status_.replay;
    const bool replayBusy = r.playing || r.preparing || r.capturing || r.saving;
    if (clip.kind != BroadcastClip::Kind::audio && replayBusy) return;
    clipPlayout().toggle(clip, slot);
    mirrorClips();
    report();
}

void QuelvoEngine::Core::clearClipPlayback() {
    clipPlayout().stopVisual();
    clipPlayout().stopAudio();
    clipPlayout().clearIssue();
    mirrorClips();
    report();
}

void QuelvoEngine::Core::importBroadcastClip(const std::filesystem::path& source,
                                             const std::filesystem::path& root,
                                             BroadcastClipPreparer::Completion completion) {
    std::filesystem::path folder;
    try {
        folder = recording_->sessionFolder(root);
    } catch (...) {
        if (completion) completion(std::current_exception(), BroadcastClip{});
        return;
    }
    clipPreparer_->prepare(source, folder / "Clips", std::move(completion));
}

void QuelvoEngine::Core::setPregame(bool on, std::shared_ptr<ProgramFrameStore> source,
                                    std::optional<HighlightPlaylist> playlist) {
    if (on) {
        if (!status_.running || replay->blocksWaitingScreen()) return;
        replay->returnToLiveOnQueue();
        clipPlayout().stopVisual();
        mirrorClips();
        highlights->stop();
        pregameSource_ = std::move(source);
    } else {
        highlights->stop();
        pregameSource_.reset();
    }
    status_.pregame = on;
    if (on && playlist) highlights->play(std::move(*playlist));
    report();
}

void QuelvoEngine::Core::renderTick() {
    if (!status_.running) return;
    const double eventNow = now();
    if (lastRenderCallback_) status_.renderTiming.callbackGap(eventNow - *lastRenderCallback_);
    lastRenderCallback_ = eventNow;

    const auto due = frameClock_.due(eventNow);
    if (!due) return;
    if (due->missed > 0) status_.recoveredTicks += due->missed;
    if (due->paused) {
        status_.lastError = QuelvoError(pauseMessage).message();
        finishRecording(status_.lastError, nullptr);
        frameClock_.skipTo(due->target);
    }
    // Every tick of this event is judged against the event's one `now`.
    while (frameClock_.tick() < due->target) {
        frameClock_.advance();
        const double before = now();
        renderFrame(eventNow);
        status_.renderTiming.rendered(now() - before);
    }
}

// The newest frame not later than `frameTime` of each slot, trimming the histories.
std::array<FrameRef, 3> QuelvoEngine::Core::sourceFrames(double frameTime, double now) {
    std::array<FrameRef, 3> sources;
    while (cameras_.size() > 1 && frameTime >= cameras_[1].first) cameras_.pop_front();
    if (!selected_.video.empty() && now - lastVideoTime_ < maximumAge(selected_.video) &&
        !cameras_.empty() && cameras_.front().first <= frameTime) {
        sources[0] = cameras_.front().second.picture();
    }
    if (!selected_.secondaryVideo.empty()) {
        const auto chosen =
            secondaryFrames_.frame(frameTime, now, maximumAge(selected_.secondaryVideo));
        if (chosen) sources[1] = chosen->picture();
    }
    if (!selected_.thirdVideo.empty()) {
        const auto chosen = thirdFrames_.frame(frameTime, now, maximumAge(selected_.thirdVideo));
        if (chosen) sources[2] = chosen->picture();
    }
    return sources;
}

void QuelvoEngine::Core::updateSignals(const std::array<FrameRef, 3>& sources, double now) {
    double slotOneAge = now - lastVideoTime_;
    if (std::isnan(slotOneAge) || slotOneAge < 0) slotOneAge = 0;
    const std::array<double, 3> ages{slotOneAge, secondaryFrames_.age(now), thirdFrames_.age(now)};
    const std::array<const std::string*, 3> devices{&selected_.video, &selected_.secondaryVideo,
                                                    &selected_.thirdVideo};
    for (std::size_t slot = 0; slot < 3; ++slot) {
        status_.cameras[slot].observe(*devices[slot], sources[slot] != nullptr, ages[slot], now,
                                      slot == 0);
    }
}

void QuelvoEngine::Core::updateLiveness(double now) {
    auto update = [now](const std::string& device, double last, std::string& text, bool& healthy) {
        const bool live = !device.empty() && now - last < audioLiveSeconds;
        if (live) {
            text = "Receiving audio";
        } else if (healthy) {
            text = "No samples — recording silence";
        }
        healthy = live;
    };
    update(selected_.audio, lastAudioTime_, status_.audio, status_.audioHealthy);
    status_.cameraHealthy = status_.signal(cameraRouting_.active).healthy;
    update(selected_.ambient, lastAmbientTime_, status_.ambient, status_.ambientHealthy);
}

std::vector<float> QuelvoEngine::Core::commentaryAudio(double frameTime) {
    std::vector<float> samples = timeline_.render(frameTime, QuelvoFormat::audioFramesPerTick);
    if (tone_ && selected_.audio.empty()) TestTone::fill(samples, frameClock_.tick());
    audioDelay_.process(samples);
    meterWindow_.fold(AudioGain::apply(samples, gain_, muted_));
    return samples;
}

std::vector<float> QuelvoEngine::Core::ambientAudio(double frameTime) {
    std::vector<float> samples =
        ambientTimeline_.render(frameTime, QuelvoFormat::audioFramesPerTick);
    ambientDelay_.process(samples);
    ambientMeterWindow_.fold(AudioGain::apply(samples, ambientGain_, ambientMuted_));
    return samples;
}

FrameRef QuelvoEngine::Core::compose(const FrameRef& camera, const FrameRef& inset,
                                     const FrameRef& highlight) {
    if (status_.pregame) {
        if (highlights->hasPlaylist()) return composer->renderPregame(highlight);
        return composer->renderPregame(pregameSource_ ? pregameSource_->latest() : nullptr);
    }
    const bool testPattern = cameraRouting_.active == CameraSlot::one && selected_.video.empty();
    return composer->render(camera, frameClock_.tick(), testPattern, inset, pictureInPicture_);
}

FrameRef QuelvoEngine::Core::overlayReplay(FrameRef program, const FrameRef& replayPicture) {
    if (!replayPicture) return program;
    if (status_.replay.isStill) return replayPicture;
    try {
        return composer->renderReplay(replayPicture);
    } catch (const std::exception&) {
        replay->returnToLiveOnQueue();
        status_.replay.error = ReplayControl::renderFailedMessage;
        return program;
    }
}

void QuelvoEngine::Core::traceScoreboard(bool covered) {
    if (!status_.scoreboardRendered) return;
    if (status_.pregame || covered) {
        status_.scoreboardInProgram = false;
        return;
    }
    status_.scoreboardInProgram = status_.scoreboardRendered->enabled;
    if (status_.scoreboardInProgram) {
        status_.scoreboardComposited = status_.scoreboardRendered->composited(frameClock_.tick());
    }
}

void QuelvoEngine::Core::renderFrame(double now) {
    const std::int64_t tick = frameClock_.tick();
    const double frameTime = frameClock_.frameTime(tick);

    const std::array<FrameRef, 3> sources = sourceFrames(frameTime, now);
    for (std::size_t slot = 0; slot < sources.size(); ++slot) {
        cameraPreviews[slot].publish(sources[slot]);
    }
    updateSignals(sources, now);

    const CameraSlot active = cameraRouting_.active;
    const FrameRef camera = sources[CameraSlots::index(active)];
    const FrameRef inset = pictureInPicture_.visible && cameraRouting_.inset != active
                               ? sources[CameraSlots::index(cameraRouting_.inset)]
                               : nullptr;
    const CameraSignal& onAir = status_.signal(active);
    status_.activeCamera = active;
    status_.camera =
        "Camera " + std::to_string(CameraSlots::rawValue(active) + 1) + " · " + onAir.message;
    status_.cameraFormat = onAir.format;
    status_.secondaryHealthy = status_.signal(CameraSlot::two).healthy;
    status_.pipOnAir = inset && !status_.pregame;
    status_.secondaryCamera = status_.signal(CameraSlot::two).message;
    updateLiveness(now);

    const std::vector<float> commentary = commentaryAudio(frameTime);
    std::vector<float> ambient = ambientAudio(frameTime);
    const FrameRef replayPicture = replay->step(tick);
    HighlightPlayer::Step highlight = highlights->step(tick);

    std::vector<float> program;
    std::int64_t firstStageClipped = 0;
    if (status_.pregame && highlights->hasPlaylist()) {
        program = std::move(highlight.samples);
        firstStageClipped = highlight.level.clippedSamples;
    } else {
        // The crowd's sound would not match a replay's picture.
        if (replayPicture) std::fill(ambient.begin(), ambient.end(), 0.0f);
        auto [mixed, level] = AudioMix::sum(commentary, ambient);
        program = std::move(mixed);
        firstStageClipped = level.clippedSamples;
    }

    ClipPlayout::Rendered clip = clipPlayout().render(tick);
    mirrorClips();
    if (clip.picture) status_.pipOnAir = false;
    auto [samples, level] = AudioMix::sum(program, clip.samples);
    // The program meter never records an input peak.
    mixMeterWindow_.outputPeak = std::max(mixMeterWindow_.outputPeak, level.outputPeak);
    mixMeterWindow_.clippedSamples += firstStageClipped + level.clippedSamples;

    try {
        const FrameRef composed = compose(camera, inset, highlight.picture);
        // The buffer takes every composed tick before a replay, clip or banner is drawn, so it
        // never holds a replay of itself.
        replayCapture_->append(composed, tick);
        FrameRef picture = overlayReplay(composed, replayPicture);
        if (clip.picture) picture = clip.picture;
        if (!status_.pregame) picture = composer->renderBanner(picture);
        frames.publish(picture);
        traceScoreboard(clip.picture || replayPicture);
        // One conversion a tick, shared by every encoder that takes the tick.
        const I420FrameRef i420 = recording_->recording() || publisher->active()
                                      ? I420Frame::fromBGRA(*picture, i420Pool_)
                                      : nullptr;
        publisher->submit(ProgramPacket{picture, samples, tick, i420});
        recording_->append(i420, samples, tick);
    } catch (const std::exception& error) {
        status_.lastError = error.what();
        finishRecording(status_.lastError, nullptr);
    }

    status_.elapsed = double(tick) / FrameClock::ticksPerSecond;
    reportPeriodically(now);
}

void QuelvoEngine::Core::reportPeriodically(double now) {
    if (!(now - reportedAt_ > reportInterval)) return;
    reportedAt_ = now;
    status_.level = std::exchange(meterWindow_, AudioLevel{});
    status_.ambientLevel = std::exchange(ambientMeterWindow_, AudioLevel{});
    status_.mixLevel = std::exchange(mixMeterWindow_, AudioLevel{});
    report();
}

QuelvoEngine::QuelvoEngine(Dependencies dependencies)
    : core_(std::make_shared<Core>(std::move(dependencies))) {
    core_->assemble();
}

QuelvoEngine::~QuelvoEngine() = default;

std::vector<CaptureDevice> QuelvoEngine::videoDevices(CapturePlatform& platform) {
    return DeviceCapture::devices(platform, CaptureMediaType::video);
}

std::vector<CaptureDevice> QuelvoEngine::audioDevices(CapturePlatform& platform) {
    return DeviceCapture::devices(platform, CaptureMediaType::audio);
}

ProgramFrameStore& QuelvoEngine::frames() {
    return core_->frames;
}

std::array<ProgramFrameStore, 3>& QuelvoEngine::cameraPreviews() {
    return core_->cameraPreviews;
}

ProgramPublishing& QuelvoEngine::publisher() {
    return *core_->publisher;
}

void QuelvoEngine::setOnStatus(StatusCallback callback) {
    core_->enqueue([callback = std::move(callback)](Core& core) mutable {
        core.setOnStatus(std::move(callback));
    });
}

void QuelvoEngine::start(ProgramInputs inputs) {
    core_->enqueue([inputs = std::move(inputs)](Core& core) { core.start(inputs); });
}

void QuelvoEngine::stop(std::function<void()> completion) {
    core_->publisher->stop();
    core_->enqueue([completion = std::move(completion)](Core& core) mutable {
        core.stop(std::move(completion));
    });
}

void QuelvoEngine::select(ProgramInputs inputs, bool forceVideo) {
    core_->enqueue(
        [inputs = std::move(inputs), forceVideo](Core& core) { core.select(inputs, forceVideo); });
}

void QuelvoEngine::cutCamera(CameraSlot slot) {
    core_->enqueue([slot](Core& core) { core.cutCamera(slot); });
}

void QuelvoEngine::setPictureInPicture(PictureInPicture pip, CameraSlot inset) {
    core_->enqueue([pip, inset](Core& core) { core.setPictureInPicture(pip, inset); });
}

void QuelvoEngine::setAudio(float gainDB, bool muted, bool testTone, std::int64_t delayMS) {
    core_->enqueue([=](Core& core) { core.setAudio(gainDB, muted, testTone, delayMS); });
}

void QuelvoEngine::setAmbient(float gainDB, bool muted, std::int64_t delayMS) {
    core_->enqueue([=](Core& core) { core.setAmbient(gainDB, muted, delayMS); });
}

void QuelvoEngine::setScoreboard(Scoreboard scoreboard,
                                 std::optional<std::uint64_t> traceRevision) {
    core_->enqueue([scoreboard = std::move(scoreboard), traceRevision](Core& core) {
        core.setScoreboard(scoreboard, traceRevision);
    });
}

void QuelvoEngine::setScoreboardPlacement(ScoreboardPlacement placement) {
    core_->enqueue([placement](Core& core) { core.composer->update(placement); });
}

void QuelvoEngine::setBanner(BroadcastBanner banner) {
    core_->enqueue([banner = std::move(banner)](Core& core) { core.composer->update(banner); });
}

void QuelvoEngine::setBreakMessage(BreakMessage message) {
    core_->enqueue([message](Core& core) { core.composer->setBreakMessage(message); });
}

void QuelvoEngine::setBreakDetails(BreakScreenDetails details) {
    core_->enqueue(
        [details = std::move(details)](Core& core) { core.composer->setBreakDetails(details); });
}

void QuelvoEngine::startRecording(std::filesystem::path root) {
    core_->enqueue([root = std::move(root)](Core& core) { core.startRecording(root); });
}

void QuelvoEngine::stopRecording(std::function<void()> completion) {
    core_->enqueue([completion = std::move(completion)](Core& core) mutable {
        core.finishRecording(std::nullopt, std::move(completion));
    });
}

void QuelvoEngine::setRecordingGame(std::optional<RecordingManifest::GameIdentity> game) {
    core_->enqueue(
        [game = std::move(game)](Core& core) mutable { core.setRecordingGame(std::move(game)); });
}

void QuelvoEngine::toggleClip(BroadcastClip clip, int slot) {
    core_->enqueue([clip = std::move(clip), slot](Core& core) { core.toggleClip(clip, slot); });
}

void QuelvoEngine::clearClipPlayback() {
    core_->enqueue([](Core& core) { core.clearClipPlayback(); });
}

void QuelvoEngine::importBroadcastClip(std::filesystem::path source, std::filesystem::path root,
                                       BroadcastClipPreparer::Completion completion) {
    core_->enqueue([source = std::move(source), root = std::move(root),
                    completion = std::move(completion)](Core& core) mutable {
        core.importBroadcastClip(source, root, std::move(completion));
    });
}

void QuelvoEngine::setPregame(bool on, std::shared_ptr<ProgramFrameStore> source,
                              std::optional<HighlightPlaylist> playlist) {
    core_->enqueue(
        [on, source = std::move(source), playlist = std::move(playlist)](Core& core) mutable {
            core.setPregame(on, std::move(source), std::move(playlist));
        });
}

void QuelvoEngine::setHighlightGain(float decibels) {
    core_->enqueue([decibels](Core& core) { core.highlights->setGain(decibels); });
}

void QuelvoEngine::captureReplay(std::filesystem::path root, ReplayOptions options) {
    core_->enqueue(
        [root = std::move(root), options](Core& core) { core.replay->capture(root, options); });
}

void QuelvoEngine::playReplay() {
    core_->enqueue([](Core& core) { core.replay->play(); });
}

void QuelvoEngine::returnToLive() {
    core_->enqueue([](Core& core) { core.replay->returnToLive(); });
}

void QuelvoEngine::resetReplay() {
    core_->enqueue([](Core& core) { core.replay->reset(); });
}

void QuelvoEngine::importReplay(std::filesystem::path source, std::filesystem::path root,
                                std::function<void()> acknowledged) {
    core_->enqueue([source = std::move(source), root = std::move(root),
                    acknowledged = std::move(acknowledged)](Core& core) mutable {
        core.replay->importClip(source, root, std::move(acknowledged));
    });
}

}  // namespace quelvo
