/*
 * Runs one video and one audio input and hands their frames, samples and status lines to callbacks
 * on the media executor. Selections, device changes and stops are posted to the control executor,
 * which owns the devices and the local camera link. Device and receiver threads only post data to
 * the media executor, where the handlers check it, settle its host time and call out. No lock is
 * used: each marked group of fields in State belongs to one executor, and posted work carries
 * values across.
 */
#include "capture/DeviceCapture.hpp"

#include <fmt/format.h>

#include <cmath>
#include <optional>

#include "base/QuelvoError.hpp"
#include "capture/CaptureTimestampMapper.hpp"
#include "platform/WeakOwner.hpp"

namespace quelvo {
namespace {

const char* const videoKind = "video";
const char* const audioKind = "audio";

// The tolerance absorbs rounded rates: a range of exactly 29.97 still holds 30000/1001 = 29.97003,
// but not a true 30.
bool rangeHolds(const VideoFrameRateRange& range, double rate) {
    return range.minRate - 0.0001 <= rate && range.maxRate + 0.0001 >= rate;
}

}  // namespace

const VideoCaptureFormat* findFixedFormat(const std::vector<VideoCaptureFormat>& formats,
                                          FrameDuration duration) {
    const double rate = duration.rate();
    for (const auto& format : formats) {
        if (format.width != 1920 || format.height != 1080 || format.interlaced) continue;
        for (const auto& range : format.rateRanges) {
            if (rangeHolds(range, rate)) return &format;
        }
    }
    return nullptr;
}

// With 720p formats topping out at 30, 60 and 60, the second wins: only a strictly higher rate
// replaces the best so far. Null comes back only for an empty list.
const VideoCaptureFormat* findAutomaticFormat(const std::vector<VideoCaptureFormat>& formats) {
    const VideoCaptureFormat* best = nullptr;
    double bestRate = -1;
    for (const auto& format : formats) {
        if (format.width != 1280 || format.height != 720) continue;
        for (const auto& range : format.rateRanges) {
            if (range.maxRate > bestRate) {
                best = &format;
                bestRate = range.maxRate;
            }
        }
        // Keeps a 720p format without rate ranges as a fallback; bestRate stays at -1, so a later
        // one with a real rate still replaces it.
        if (!best) best = &format;
    }
    if (best) return best;
    return formats.empty() ? nullptr : &formats.front();
}

// Shared so that work queued on either executor can refer to it through a weak owner. owner()
// needs the shared_ptr to exist already, so DeviceCapture can register its watches only after
// make_shared, not from this constructor.
struct DeviceCapture::State : std::enable_shared_from_this<DeviceCapture::State> {
    State(Executor& mediaExecutor, Executor& controlExecutor, CapturePlatform capturePlatform)
        : media(mediaExecutor), control(controlExecutor), platform(capturePlatform) {}

    ~State() {
        if (localCamera) localCamera->stop();
    }

    Executor& media;
    Executor& control;
    CapturePlatform platform;
    Callbacks callbacks;
    std::vector<std::unique_ptr<DeviceWatch>> observers;

    // Control executor only.
    std::string videoID;
    VideoInputMode videoMode = VideoInputMode::automatic;
    std::string audioID;
    std::unique_ptr<LocalCameraLink> localCamera;
    std::unique_ptr<VideoCaptureDevice> videoDevice;
    std::unique_ptr<AudioCaptureDevice> audioDevice;
    // Newest number handed out; localGeneration follows once the posted update has run.
    std::uint64_t lastGeneration = 0;

    // Media executor only.
    std::uint64_t localGeneration = 0;
    bool unsupportedAudioReported = false;
    bool invalidClockReported = false;
    bool videoFrameReported = false;
    long long videoFrameCount = 0;
    double videoDiagnosticTime = 0;
    CaptureTimestampMapper videoClock;
    CaptureTimestampMapper audioClock;

    WeakOwner<State> owner() { return WeakOwner(weak_from_this()); }

    // The capture is only ever locked on its executors: a platform thread that kept it alive
    // could end up destroying the device whose thread it is.
    void onMedia(std::function<void(State&)> work) { owner().post(media, std::move(work)); }
    void onControl(std::function<void(State&)> work) { owner().post(control, std::move(work)); }

    void report(std::string kind, bool ok, std::string message) {
        onMedia([kind = std::move(kind), ok, message = std::move(message)](State& state) {
            if (state.callbacks.onStatus) state.callbacks.onStatus(kind, ok, message);
        });
    }

    double hostNow() const { return toSeconds(media.clock().now()); }

    // ---- control executor ----

    void select(const std::string& video, const std::string& audio, VideoInputMode mode,
                bool force) {
        // Repeating a selection that is already running changes nothing. As both identifiers start
        // empty, a first selection of empty audio, or of empty video in automatic mode without
        // force, reports nothing either.
        const bool videoRunning = videoDevice && videoDevice->running();
        // A device that failed to open or no longer runs is tried again when the same identifier
        // is selected. Local cameras are left out of that test because they never fill
        // videoDevice: they would be reconnected on every select.
        if (video != videoID || mode != videoMode || force ||
            (!video.empty() && !isLocalCameraIdentifier(video) && !videoRunning)) {
            videoID = video;
            videoMode = mode;
            configureVideo(videoID);
        }
        if (audio == audioID) {
            const bool audioRunning = audioDevice && audioDevice->running();
            if (audio.empty() || audioRunning) return;
        }
        audioID = audio;
        configureAudio(audioID);
    }

    // Outdates what the previous link still has queued. If its frames carry 4 and this returns 5,
    // a late frame no longer equals localGeneration and is dropped.
    std::uint64_t renewGeneration() {
        const std::uint64_t generation = ++lastGeneration;
        onMedia([generation](State& state) { state.localGeneration = generation; });
        return generation;
    }

    void dropLocalCamera() {
        if (!localCamera) return;
        localCamera->stop();
        localCamera.reset();
    }

    // Tears the old source down before opening the next, so a reselected device is not held twice.
    // The media reset is posted before the open, ahead of any status the open posts. The
    // generation is renewed even when the new source is no local camera, or frames of the old link
    // could mix with the new device's.
    void configureVideo(const std::string& id) {
        videoDevice.reset();
        dropLocalCamera();
        const std::uint64_t generation = renewGeneration();
        onMedia([](State& state) {
            state.invalidClockReported = false;
            state.videoFrameReported = false;
            state.videoFrameCount = 0;
            state.videoDiagnosticTime = 0;
            state.videoClock = CaptureTimestampMapper{};
            if (state.callbacks.onVideoReset) state.callbacks.onVideoReset();
            if (state.callbacks.onVideoFormat) state.callbacks.onVideoFormat("");
        });
        if (isLocalCameraIdentifier(id)) {
            connectLocalCamera(id, generation);
            return;
        }
        openVideo(id);
    }

    // The handlers run on the receiver's threads, so they read no State member: they carry the
    // executor, a weak owner and the generation, and leave the checks to the media executor.
    void connectLocalCamera(const std::string& id, std::uint64_t generation) {
        auto onFrame = [&media = media, owner = owner(), generation](CapturedVideoFrame frame,
                                                                     double arrival) {
            owner.post(media, [generation, frame = std::move(frame), arrival](State& s) {
                s.handleLocalFrame(generation, frame, arrival);
            });
        };
        auto onStatus = [&media = media, owner = owner(), generation](bool ok,
                                                                      std::string message) {
            owner.post(media, [generation, ok, message = std::move(message)](State& s) {
                if (s.localGeneration != generation || !s.callbacks.onStatus) return;
                s.callbacks.onStatus(videoKind, ok, message);
            });
        };
        localCamera = platform.localCameras.connect(id, std::move(onFrame), std::move(onStatus));
        if (!localCamera)
            report(videoKind, false, "Pair this local camera again in Nearby Cameras");
    }

    // Each failed step leaves videoDevice empty, so selecting the same identifier again makes
    // another attempt. The device stays local until configure succeeds.
    void openVideo(const std::string& id) {
        if (id.empty()) return report(videoKind, false, "Test slate");
        std::unique_ptr<VideoCaptureDevice> device;
        try {
            device = platform.video.open(id);
        } catch (const QuelvoError& error) {
            return report(videoKind, false, error.message());
        }
        if (!device) return report(videoKind, false, "Disconnected — waiting for selected device");
        if (device->formats().empty()) {
            return report(videoKind, false, "Capture output unavailable");
        }
        const std::optional<FrameDuration> duration = frameDuration(videoMode);
        const VideoCaptureFormat* format = duration ? findFixedFormat(device->formats(), *duration)
                                                    : findAutomaticFormat(device->formats());
        if (!format) {
            return report(videoKind, false,
                          fmt::format("This device does not support {}. Match the source's HDMI "
                                      "format.",
                                      title(videoMode)));
        }
        try {
            device->configure(*format, duration);
        } catch (const QuelvoError& error) {
            return report(videoKind, false, error.message());
        }
        videoDevice = std::move(device);
        // Starting takes its own turn on the control executor, so work queued earlier can replace
        // the device first. The identifier alone does not show that, as a device change can reopen
        // the same one; the raw pointer is compared too, and never dereferenced.
        onControl([id, configured = videoDevice.get()](State& state) {
            if (state.videoID != id || state.videoDevice.get() != configured) return;
            state.startVideo();
        });
    }

    void startVideo() {
        auto onFrame = [&media = media, owner = owner()](CapturedVideoFrame frame,
                                                         std::optional<double> time) {
            owner.post(media,
                       [frame = std::move(frame), time](State& s) { s.handleVideo(frame, time); });
        };
        const bool running = videoDevice->start(std::move(onFrame), interruption(videoKind));
        report(videoKind, running, running ? videoDevice->name() : "Could not start device");
    }

    // kind is kept as a bare pointer across threads, so it must have static lifetime, as videoKind
    // and audioKind do.
    InterruptionHandler interruption(const char* kind) {
        return [&media = media, owner = owner(), kind](std::optional<std::string> description) {
            std::string message = description.value_or("Capture interrupted — reconnect source");
            owner.post(media, [kind, message = std::move(message)](State& s) {
                if (s.callbacks.onStatus) s.callbacks.onStatus(kind, false, message);
            });
        };
    }

    void configureAudio(const std::string& id) {
        audioDevice.reset();
        onMedia([](State& state) {
            state.audioClock = CaptureTimestampMapper{};
            state.unsupportedAudioReported = false;
            if (state.callbacks.onAudioReset) state.callbacks.onAudioReset();
        });
        if (id.empty()) return report(audioKind, false, "No input selected");
        std::unique_ptr<AudioCaptureDevice> device;
        try {
            device = platform.audio.open(id);
        } catch (const QuelvoError& error) {
            return report(audioKind, false, error.message());
        }
        if (!device) return report(audioKind, false, "Disconnected — waiting for selected device");
        audioDevice = std::move(device);
        onControl([id, configured = audioDevice.get()](State& state) {
            if (state.audioID != id || state.audioDevice.get() != configured) return;
            state.startAudio();
        });
    }

    void startAudio() {
        auto onBuffer = [&media = media, owner = owner()](CapturedAudioBuffer buffer,
                                                          std::optional<double> time) {
            owner.post(media, [buffer = std::move(buffer), time](State& s) {
                s.handleAudio(buffer, time);
            });
        };
        const bool running = audioDevice->start(std::move(onBuffer), interruption(audioKind));
        report(audioKind, running, running ? audioDevice->name() : "Could not start device");
    }

    // A change of any sort reopens the device; if the open gives none, the status says
    // Disconnected and a later change tries again. An empty identifier must stop here, because it
    // would match a side with nothing selected.
    void deviceChanged(const std::string& id) {
        if (id.empty()) return;
        if (id == videoID) configureVideo(videoID);
        if (id == audioID) configureAudio(audioID);
    }

    // Clearing the identifiers makes pending starts fail their check, and lets the next select see
    // a new choice. The renewed generation drops local frames still queued.
    void stop() {
        videoID.clear();
        audioID.clear();
        dropLocalCamera();
        renewGeneration();
        videoDevice.reset();
        audioDevice.reset();
    }

    // ---- media executor ----

    void reportClockFailure(const char* kind, const char* message) {
        if (invalidClockReported) return;
        invalidClockReported = true;
        if (callbacks.onStatus) callbacks.onStatus(kind, false, message);
    }

    // Only checks the time and returns it unchanged; the mappers do the conversion. A NaN or
    // infinite value must not enter their arithmetic.
    std::optional<double> hostTime(const char* kind, std::optional<double> captureSeconds) {
        if (!captureSeconds) {
            reportClockFailure(kind, "Frames arrived, but the capture clock is unavailable");
            return std::nullopt;
        }
        if (!std::isfinite(*captureSeconds)) {
            reportClockFailure(kind, "Frames arrived with invalid capture timestamps");
            return std::nullopt;
        }
        return captureSeconds;
    }

    // After a line at 10.0 s, a frame at 10.9 s stays silent and the first at 11.0 s or later
    // sends the next.
    bool formatLineDue(double receivedAt) const {
        return !videoFrameReported || receivedAt >= videoDiagnosticTime + 1.0;
    }

    void sendFormatLine(double receivedAt, const std::string& line) {
        videoFrameReported = true;
        videoDiagnosticTime = receivedAt;
        if (callbacks.onVideoFormat) callbacks.onVideoFormat(line);
    }

    // Frames without a usable time or without bytes are not counted, while one the mapper rejects
    // is. The receive time is read here on the media executor, so it includes any wait in the
    // queue.
    void handleVideo(const CapturedVideoFrame& frame, std::optional<double> captureSeconds) {
        const auto captureTime = hostTime(videoKind, captureSeconds);
        if (!captureTime) return;
        if (!frame.bytes) return;
        ++videoFrameCount;
        const double receivedAt = hostNow();
        const auto mapped = videoClock.map(*captureTime, receivedAt);
        if (!mapped) return;
        if (formatLineDue(receivedAt)) {
            // Offsets up to 1 ms either way get no suffix: 0.0004 shows nothing, -0.25 counts as
            // an aligned external clock.
            const char* suffix =
                std::fabs(videoClock.offset()) > 0.001 ? " · external clock aligned" : "";
            sendFormatLine(receivedAt, fmt::format("{}×{} · {} frames{}", frame.width, frame.height,
                                                   videoFrameCount, suffix));
        }
        if (callbacks.onVideo) callbacks.onVideo(frame, *mapped);
    }

    // Takes the arrival time as host time, without a mapper. The generation check comes first so
    // that a replaced link can neither deliver a picture nor change the count.
    void handleLocalFrame(std::uint64_t generation, const CapturedVideoFrame& frame,
                          double arrival) {
        if (generation != localGeneration) return;
        if (callbacks.onVideo) callbacks.onVideo(frame, arrival);
        ++videoFrameCount;
        if (formatLineDue(arrival)) {
            sendFormatLine(arrival,
                           fmt::format("{}×{} · Local network", frame.width, frame.height));
        }
    }

    // An unsupported format is reported once per run of such buffers: the next usable buffer
    // clears the flag, so a return to a bad format is reported again.
    void handleAudio(const CapturedAudioBuffer& buffer, std::optional<double> captureSeconds) {
        const auto captureTime = hostTime(audioKind, captureSeconds);
        if (!captureTime) return;
        auto samples = buffer.programSamples();
        if (!samples) {
            if (unsupportedAudioReported) return;
            unsupportedAudioReported = true;
            if (callbacks.onStatus) {
                callbacks.onStatus(audioKind, false,
                                   "Unsupported PCM format — select another input");
            }
            return;
        }
        unsupportedAudioReported = false;
        const auto mapped = audioClock.map(*captureTime, hostNow());
        if (!mapped) return;
        if (callbacks.onAudio) callbacks.onAudio(std::move(*samples), *mapped);
    }
};

DeviceCapture::DeviceCapture(Executor& media, Executor& control, CapturePlatform platform)
    : state_(std::make_shared<State>(media, control, platform)) {
    auto onChange = [&control, owner = state_->owner()](const DeviceChange& change) {
        owner.post(control, [id = change.id](State& s) { s.deviceChanged(id); });
    };
    state_->observers.push_back(platform.video.watch(onChange));
    state_->observers.push_back(platform.audio.watch(onChange));
}

DeviceCapture::~DeviceCapture() = default;

// The media executor reads this struct without a lock, so it must not change once work may be
// queued.
DeviceCapture::Callbacks& DeviceCapture::callbacks() {
    return state_->callbacks;
}

void DeviceCapture::select(std::string video, std::string audio, VideoInputMode mode,
                           bool forceVideo) {
    state_->onControl([video = std::move(video), audio = std::move(audio), mode,
                       forceVideo](State& state) { state.select(video, audio, mode, forceVideo); });
}

// The completion is posted even when State is already gone, so a caller waiting for it is not left
// hanging; media therefore refers to the executor itself. An empty completion is allowed.
void DeviceCapture::stop(std::function<void()> completion) {
    Executor& media = state_->media;
    state_->control.post([owner = state_->owner(), &media, completion = std::move(completion)] {
        if (auto state = owner.lock()) state->stop();
        if (completion) media.post(completion);
    });
}

std::vector<CaptureDevice> DeviceCapture::devices(CapturePlatform& platform,
                                                  CaptureMediaType type) {
    return type == CaptureMediaType::video ? platform.video.devices() : platform.audio.devices();
}

}  // namespace quelvo
