#include <algorithm>
#include <cmath>

#include "engine/QuelvoEngineState.hpp"
#include "media/AudioMix.hpp"

// The program's tick on the media executor, in order: the frame clock says which ticks fell due;
// each takes the slots' newest frames, derives their signals and the microphones' liveness,
// renders and mixes the sound, composes the picture, lays the replay, clip and banner over it,
// publishes it to the monitors and hands one I420 conversion to the publisher and the recorder.

namespace quelvo {

namespace {

constexpr double audioLiveSeconds = 0.8;
constexpr double slotMaximumAge = 1.0;
constexpr double networkSlotMaximumAge = 3.0;

constexpr const char* pauseMessage =
    "Program paused for more than 3 seconds. Recording stopped safely; start a new recording.";

}  // namespace

double QuelvoEngine::State::maximumAge(const std::string& identifier) {
    return isNetworkCamera(identifier) ? networkSlotMaximumAge : slotMaximumAge;
}

void QuelvoEngine::State::renderTick() {
    if (!status_.running) return;
    const double eventNow = now();
    if (lastRenderCallback_) status_.renderTiming.callbackGap(eventNow - *lastRenderCallback_);
    lastRenderCallback_ = eventNow;

    const auto due = frameClock_.due(eventNow);
    if (!due) return;
    if (due->missed > 0) status_.recoveredTicks += due->missed;
    if (due->paused) {
        status_.lastError = pauseMessage;
        finishRecording(QuelvoError(pauseMessage), nullptr);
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
std::array<FrameRef, 3> QuelvoEngine::State::sourceFrames(double frameTime, double now) {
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

void QuelvoEngine::State::updateSignals(const std::array<FrameRef, 3>& sources, double now) {
    double slotOneAge = now - lastVideoTime_;
    if (std::isnan(slotOneAge) || slotOneAge < 0) slotOneAge = 0;
    const std::array<double, 3> ages{slotOneAge, secondaryFrames_.age(now), thirdFrames_.age(now)};
    for (const CameraSlot slot : CameraSlots::allCases) {
        const std::size_t index = CameraSlots::index(slot);
        status_.signal(slot).observe(deviceOf(slot), sources[index] != nullptr, ages[index], now,
                                     slot == CameraSlot::one);
    }
}

void QuelvoEngine::State::updateLiveness(double now) {
    auto update = [now](const std::string& device, double last, std::string& text, bool& healthy) {
        const bool live = !device.empty() && now - last < audioLiveSeconds;
        if (live) {
            text = "Receiving audio";
        } else if (healthy) {
            text = "No samples — recording silence";
        }
        healthy = live;
    };
    update(selected_.audio, commentary_.lastTime, status_.audio, status_.audioHealthy);
    update(selected_.ambient, ambient_.lastTime, status_.ambient, status_.ambientHealthy);
}

FrameRef QuelvoEngine::State::compose(const FrameRef& camera, const FrameRef& inset,
                                      const FrameRef& highlight) {
    if (status_.pregame) {
        if (highlights->hasPlaylist()) return composer->renderPregame(highlight);
        return composer->renderPregame(pregameSource_ ? pregameSource_->latest() : nullptr);
    }
    const bool testPattern = cameraRouting_.active == CameraSlot::one && selected_.video.empty();
    return composer->render(camera, frameClock_.tick(), testPattern, inset, pictureInPicture_);
}

FrameRef QuelvoEngine::State::overlayReplay(FrameRef program, const FrameRef& replayPicture) {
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

void QuelvoEngine::State::traceScoreboard(bool covered) {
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

// One tick, all on the media executor: take each slot's newest frame (and show it in its
// preview), derive the slots' signals, render the microphones' audio and step the replay and
// the highlights, mix, compose the picture, put the replay, clip and banner over it, then hand
// the result on. Frames are immutable and shared by reference: the composer's pool owns their
// pixels, and whoever holds a reference keeps them: the frame store for the monitors on the
// main thread, the publisher's encoder and the recorder's segment writer each on a thread of
// its own, fed the one I420 conversion of the tick.
void QuelvoEngine::State::renderFrame(double now) {
    const std::int64_t tick = frameClock_.tick();
    const double frameTime = frameClock_.frameTime(tick);

    const std::array<FrameRef, 3> sources = sourceFrames(frameTime, now);
    for (std::size_t slot = 0; slot < sources.size(); ++slot) {
        monitors_->cameras[slot].publish(sources[slot]);
    }
    updateSignals(sources, now);

    const CameraSlot active = cameraRouting_.active;
    const FrameRef camera = sources[CameraSlots::index(active)];
    const FrameRef inset = pictureInPicture_.visible && cameraRouting_.inset != active
                               ? sources[CameraSlots::index(cameraRouting_.inset)]
                               : nullptr;
    status_.activeCamera = active;
    status_.mirrorCameras();
    status_.pipOnAir = inset && !status_.pregame;
    updateLiveness(now);

    const std::vector<float> commentary =
        commentary_.render(frameTime, tone_ && selected_.audio.empty(), tick);
    std::vector<float> ambient = ambient_.render(frameTime, false, tick);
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
        monitors_->program.publish(picture);
        traceScoreboard(clip.picture || replayPicture);
        // One conversion a tick, shared by every encoder that takes the tick.
        const I420FrameRef i420 = recording_->recording() || publisher->active()
                                      ? I420Frame::fromBGRA(*picture, i420Pool_)
                                      : nullptr;
        publisher->submit(ProgramPacket{picture, samples, tick, i420});
        recording_->append(i420, samples, tick);
    } catch (const std::exception& error) {
        status_.lastError = error.what();
        finishRecording(QuelvoError(error.what()), nullptr);
    }

    status_.elapsed = double(tick) / FrameClock::ticksPerSecond;
    reportPeriodically(now);
}

void QuelvoEngine::State::reportPeriodically(double now) {
    if (!(now - reportedAt_ > reportInterval)) return;
    reportedAt_ = now;
    status_.level = std::exchange(commentary_.meter, AudioLevel{});
    status_.ambientLevel = std::exchange(ambient_.meter, AudioLevel{});
    status_.mixLevel = std::exchange(mixMeterWindow_, AudioLevel{});
    report();
}

}  // namespace quelvo
