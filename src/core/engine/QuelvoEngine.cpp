#include "engine/QuelvoEngine.hpp"

#include <bit>
#include <cmath>
#include <deque>
#include <limits>
#include <stdexcept>
#include <utility>

#include "base/QuelvoError.hpp"
#include "engine/CameraRouting.hpp"
#include "engine/FrameClock.hpp"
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

// The single-precision value of 20 log10(0.05).
constexpr float defaultAmbientGain = std::bit_cast<float>(0xC1D02A30u);
static_assert(defaultAmbientGain == -26.020599365234375f);

}  // namespace

class QuelvoEngine::Core : public std::enable_shared_from_this<Core> {
  public:
    explicit Core(Dependencies dependencies);

    void start(const ProgramInputs& inputs);
    void stop(std::function<void()> completion);
    void setAudio(float gainDB, bool muted, bool testTone, std::int64_t delayMS);
    void setAmbient(float gainDB, bool muted, std::int64_t delayMS);
    void setOnStatus(StatusCallback callback) { onStatus_ = std::move(callback); }

    // Runs `work` on the media executor while the engine still exists.
    void enqueue(std::function<void(Core&)> work);

    Executor& media() { return *media_; }
    ProgramFrameStore frames;
    std::array<ProgramFrameStore, 3> cameraPreviews;
    std::shared_ptr<ProgramPublishing> publisher;

  private:
    double now() const { return toSeconds(clock_->now()); }
    void report() {
        if (onStatus_) onStatus_(status_);
    }

    MediaCapture& captureFor(std::unique_ptr<MediaCapture>& slot);
    void installCaptureCallbacks();
    void clearMedia();
    void stopCaptures(std::size_t next, std::function<void()> completion);
    void stopFinished();
    void finishRecording(const std::optional<std::string>& error, std::function<void()> completion);
    void bridgeReplayStatus(const ReplayStatus& buffer);

    void renderTick();
    void renderFrame(double now);
    FrameRef slotOneFrame(double frameTime, double now);
    void updateLiveness(double now);
    std::vector<float> commentaryAudio(double frameTime);
    std::vector<float> ambientAudio(double frameTime);
    void deliver(FrameRef picture, std::vector<float> samples);
    void reportPeriodically(double now);

    std::shared_ptr<Executor> media_;
    std::shared_ptr<const MonotonicClock> clock_;
    MediaCapture::Factory makeCapture_;
    std::unique_ptr<ReplayCapture> replayCapture_;
    std::shared_ptr<ProgramComposer> composer_;
    std::shared_ptr<ProgramRecording> recording_;
    std::function<std::unique_ptr<ProgramActivity>()> beginActivity_;
    StatusCallback onStatus_;

    // Slot one with the commentary microphone, ambient, slot two, slot three: stop order.
    std::array<std::unique_ptr<MediaCapture>, 4> captures_;
    std::unique_ptr<MediaCapture>& capture_ = captures_[0];
    std::unique_ptr<MediaCapture>& ambientCapture_ = captures_[1];
    std::unique_ptr<MediaCapture>& secondaryCapture_ = captures_[2];
    std::unique_ptr<MediaCapture>& thirdCapture_ = captures_[3];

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
    std::deque<std::pair<double, FrameRef>> cameras_;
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
    std::optional<std::filesystem::path> lastCapturedClip_;

    EngineStatus status_;
    double reportedAt_ = 0;
    AudioLevel meterWindow_;
    AudioLevel ambientMeterWindow_;
    AudioLevel mixMeterWindow_;
};

QuelvoEngine::Core::Core(Dependencies dependencies)
    : publisher(std::move(dependencies.publisher)),
      media_(std::move(dependencies.media)),
      clock_(std::move(dependencies.clock)),
      makeCapture_(std::move(dependencies.makeCapture)),
      replayCapture_(std::move(dependencies.replayCapture)),
      composer_(std::move(dependencies.composer)),
      recording_(std::move(dependencies.recording)),
      beginActivity_(std::move(dependencies.beginActivity)) {
    if (!media_ || !makeCapture_ || !replayCapture_ || !publisher || !composer_) {
        throw std::invalid_argument("the engine needs its media executor and its components");
    }
    if (!clock_) clock_ = std::shared_ptr<const MonotonicClock>(media_, &media_->clock());
}

void QuelvoEngine::Core::enqueue(std::function<void(Core&)> work) {
    media_->post([weak = weak_from_this(), work = std::move(work)] {
        if (auto core = weak.lock()) work(*core);
    });
}

MediaCapture& QuelvoEngine::Core::captureFor(std::unique_ptr<MediaCapture>& slot) {
    if (!slot) slot = makeCapture_(*media_);
    return *slot;
}

// Captures call back on the media executor; each callback holds the engine weakly.
void QuelvoEngine::Core::installCaptureCallbacks() {
    for (auto& capture : captures_) captureFor(capture);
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
    third.onStatus = on([](Core& c, const std::string& kind, bool ok, const std::string& message) {
        if (kind != "video") return;
        c.status_.signal(CameraSlot::three).message = message;
        if (!ok && !isNetworkCamera(c.selected_.thirdVideo)) {
            c.status_.signal(CameraSlot::three).healthy = false;
        }
        c.report();
    });
    thirdCapture_->setCallbacks(std::move(third));

    MediaCapture::Callbacks secondary;
    secondary.onVideoFormat = on([](Core& c, const std::string& format) {
        c.status_.secondaryFormat = format;
        c.status_.signal(CameraSlot::two).format = format;
    });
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
    secondaryCapture_->setCallbacks(std::move(secondary));

    MediaCapture::Callbacks primary;
    primary.onVideoFormat = on([](Core& c, const std::string& format) {
        c.status_.signal(CameraSlot::one).format = format;
    });
    primary.onVideoReset = on([](Core& c) {
        c.cameras_.clear();
        c.lastVideoTime_ = minusInfinity;
    });
    // Media without a usable time stamp cannot be placed on the program's clock.
    primary.onVideo = on([](Core& c, const FrameRef& frame, double time) {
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

    capture_->setCallbacks(std::move(primary));
    ambientCapture_->setCallbacks(std::move(ambient));
}

void QuelvoEngine::Core::clearMedia() {
    cameras_.clear();
    timeline_.clear();
    ambientTimeline_.clear();
    audioDelay_.clear();
    ambientDelay_.clear();
}

void QuelvoEngine::Core::start(const ProgramInputs& inputs) {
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
    // A running program keeps its epoch, tick and status; new inputs arrive through the
    // engine's input selection, not through a restart.
    if (status_.running) return;

    cameraRouting_ = CameraRouting{};
    selected_ = inputs;
    installCaptureCallbacks();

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

    lastCapturedClip_.reset();
    replayCapture_->setOnStatus([weak = weak_from_this()](ReplayStatus buffer) {
        if (auto core = weak.lock()) {
            core->enqueue([buffer = std::move(buffer)](Core& c) { c.bridgeReplayStatus(buffer); });
        }
    });
    replayCapture_->reset(true);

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

void QuelvoEngine::Core::bridgeReplayStatus(const ReplayStatus& buffer) {
    ReplayStatus& replay = status_.replay;
    replay.bufferedSeconds = buffer.bufferedSeconds;
    replay.capturing = buffer.capturing;
    replay.saving = buffer.saving;
    if (buffer.error) replay.error = buffer.error;
    if (buffer.clipURL && buffer.clipURL != lastCapturedClip_) {
        replay.clipURL = buffer.clipURL;
        replay.clipDuration = buffer.clipDuration;
        replay.capturedOptions = buffer.capturedOptions;
        replay.imported = false;
        replay.isStill = false;
    }
    lastCapturedClip_ = buffer.clipURL;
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

    status_.pregame = false;
    for (ProgramFrameStore& preview : cameraPreviews) preview.publish(nullptr);
    replayCapture_->suspend();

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

void QuelvoEngine::Core::finishRecording(const std::optional<std::string>& error,
                                         std::function<void()> completion) {
    if (recording_) {
        recording_->finish(error, std::move(completion));
    } else if (completion) {
        completion();
    }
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

FrameRef QuelvoEngine::Core::slotOneFrame(double frameTime, double now) {
    while (cameras_.size() > 1 && frameTime >= cameras_[1].first) cameras_.pop_front();
    if (selected_.video.empty()) return nullptr;
    const double maximumAge =
        isNetworkCamera(selected_.video) ? networkSlotMaximumAge : slotMaximumAge;
    if (!(now - lastVideoTime_ < maximumAge)) return nullptr;
    if (cameras_.empty() || cameras_.front().first > frameTime) return nullptr;
    return cameras_.front().second;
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

void QuelvoEngine::Core::renderFrame(double now) {
    const std::int64_t tick = frameClock_.tick();
    const double frameTime = frameClock_.frameTime(tick);

    // Slots two and three have no frame history of their own yet: their previews stay empty.
    const std::array<FrameRef, 3> sources{slotOneFrame(frameTime, now), nullptr, nullptr};
    for (std::size_t slot = 0; slot < sources.size(); ++slot) {
        cameraPreviews[slot].publish(sources[slot]);
    }
    const CameraSlot active = cameraRouting_.active;
    status_.activeCamera = active;
    updateLiveness(now);

    const std::vector<float> commentary = commentaryAudio(frameTime);
    const std::vector<float> ambient = ambientAudio(frameTime);
    auto [program, mixed] = AudioMix::sum(commentary, ambient);
    // The program meter never records an input peak.
    mixMeterWindow_.outputPeak = std::max(mixMeterWindow_.outputPeak, mixed.outputPeak);
    mixMeterWindow_.clippedSamples += mixed.clippedSamples;

    try {
        const bool testPattern = active == CameraSlot::one && selected_.video.empty();
        FrameRef picture =
            composer_->compose(sources[CameraSlots::index(active)], tick, testPattern);
        replayCapture_->append(picture, tick);
        deliver(std::move(picture), std::move(program));
    } catch (const std::exception& error) {
        status_.lastError = error.what();
        finishRecording(status_.lastError, nullptr);
    }

    status_.elapsed = double(tick) / FrameClock::ticksPerSecond;
    reportPeriodically(now);
}

void QuelvoEngine::Core::deliver(FrameRef picture, std::vector<float> samples) {
    frames.publish(picture);
    publisher->submit(ProgramPacket{std::move(picture), std::move(samples), frameClock_.tick()});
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
    : core_(std::make_shared<Core>(std::move(dependencies))) {}

QuelvoEngine::~QuelvoEngine() = default;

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

void QuelvoEngine::setAudio(float gainDB, bool muted, bool testTone, std::int64_t delayMS) {
    core_->enqueue([=](Core& core) { core.setAudio(gainDB, muted, testTone, delayMS); });
}

void QuelvoEngine::setAmbient(float gainDB, bool muted, std::int64_t delayMS) {
    core_->enqueue([=](Core& core) { core.setAmbient(gainDB, muted, delayMS); });
}

}  // namespace quelvo
