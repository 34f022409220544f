/*
 * Turns calls on the public engine into tasks for `State`, which starts, switches and stops the
 * program on the media executor. A public setter moves its arguments into a posted task and
 * returns at once, while the methods that return a `Task` finish it from a completion or from the
 * call's end. `start` opens the captures and a repeating timer, their callbacks fill the camera
 * histories and audio lines, and the timer drives `renderTick`. `stop` undoes this step by step:
 * the captures one after another, then the recording, and last a start that was parked in the
 * meantime. Callbacks hold the state weakly, so one that arrives late does not keep it alive.
 */
#include "engine/QuelvoEngine.hpp"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "engine/QuelvoEngineState.hpp"
#include "platform/WeakOwner.hpp"

namespace quelvo {

namespace {

// One thirtieth of a second, cut to whole nanoseconds: 30 periods make 999,999,990 ns, 10 ns short
// of a second.
constexpr Nanoseconds framePeriod{33'333'333};
constexpr Nanoseconds frameLeeway = std::chrono::milliseconds(2);

// The captures in stop order: slot one with the commentary microphone, the ambient microphone,
// slot two, slot three.
constexpr std::size_t commentaryCapture = 0;
constexpr std::size_t ambientCapture = 1;

// The capture index is not the slot number: index 1 is a microphone without a camera and gives
// nullopt, so index 2 maps to slot two. An index of 4 or more throws from `at`.
std::optional<CameraSlot> slotOf(std::size_t capture) {
    constexpr std::array<std::optional<CameraSlot>, 4> slots{CameraSlot::one, std::nullopt,
                                                             CameraSlot::two, CameraSlot::three};
    return slots.at(capture);
}

// The field order here is the slot order. Both checks in `refusalOf` compare lists built by this
// function, so they agree on which device belongs to which slot.
CameraRouting::SlotDevices slotDevices(const ProgramInputs& inputs) {
    return {inputs.video, inputs.secondaryVideo, inputs.thirdVideo};
}

// Why the operator cannot have `inputs`, if so; a `running` selection's devices may not move
// between slots.
std::optional<std::string> refusalOf(const ProgramInputs& inputs, const ProgramInputs* running) {
    // The checks run in order and the first one that fails supplies the text, so an operator with
    // two conflicts sees the camera conflict first.
    if (!CameraRouting::distinct(slotDevices(inputs))) {
        return "Choose a different device for each camera slot.";
    }
    // A null `running` skips this check: a fresh start has no devices in use that could move
    // between slots.
    if (running && CameraRouting::swapsDevices(slotDevices(*running), slotDevices(inputs))) {
        return "Stop the program before moving devices between camera slots. Use camera buttons "
               "for live cuts.";
    }
    // Without the test for empty, choosing neither microphone would compare equal ("" and "") and
    // be refused.
    if (!inputs.ambient.empty() && inputs.ambient == inputs.audio) {
        return "Choose different devices for Ambient and Commentator 1.";
    }
    return std::nullopt;
}

// Refuses an engine without its media executor or any of its components, on the caller's thread.
const QuelvoEngine::Dependencies& requireParts(const QuelvoEngine::Dependencies& d) {
    // `clock`, `wallClock` and `beginActivity` are not demanded here because they are optional:
    // the state's constructor fills in the two clocks, and `start` checks `beginActivity_` before
    // calling it.
    if (!d.media || !d.makeCapture || !d.replayCapture || !d.makeReplayPlayback ||
        !d.replayImport || !d.makeClipPlayout || !d.clipPreparer || !d.makeHighlightPlayback ||
        !d.publisher || !d.composer || !d.makeRecording) {
        throw std::invalid_argument("the engine needs its media executor and its components");
    }
    return d;
}

// The state's own completions only say that the work ended.
std::function<void()> ended(Completion<void> done) {
    // Bridges the two completion styles: the state calls a plain function without arguments, and
    // the waiting `Task<void>` receives an empty successful outcome. An error that ended a
    // recording therefore does not reach the task this way.
    return [done = std::move(done)] { done(Outcome<void>()); };
}

}  // namespace

QuelvoEngine::State::State(Dependencies dependencies, std::shared_ptr<Monitors> monitors)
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
      makeRecording_(std::move(dependencies.makeRecording)),
      beginActivity_(std::move(dependencies.beginActivity)),
      monitors_(std::move(monitors)) {
    // The pointer refers to the executor's own clock but shares ownership with `media_`, so the
    // clock cannot outlive the executor it lives in. This needs `media_`, which is why it happens
    // in the body after the members are set.
    if (!clock_) clock_ = std::shared_ptr<const MonotonicClock>(media_, &media_->clock());
    if (!wallClock_) wallClock_ = std::make_shared<SystemWallClock>();
}

EngineContext QuelvoEngine::State::context() {
    // The reporting and tick callbacks capture a bare `this`, so a context may only go to
    // components that do not outlive the state. The last callback uses `weak_from_this()`, which
    // works only once a shared pointer owns the state; that rules out calling this from the
    // constructor.
    return EngineContext{
        status_,
        [this] { report(); },
        [this] { return frameClock_.tick(); },
        // The executor is held weakly: a hop may wait in the executor's own queue (a
        // finalization deadline) and would otherwise keep it alive forever.
        [owner = WeakOwner(weak_from_this()), media = std::weak_ptr<Executor>(media_)](
            std::function<void()> work, std::function<void()> whenGone) {
            // With the executor gone there is nowhere to run anything, so both `work` and
            // `whenGone` are dropped without being called.
            auto executor = media.lock();
            if (!executor) return;
            owner.post(
                *executor, [work](State&) { work(); }, std::move(whenGone));
        },
    };
}

void QuelvoEngine::State::assemble() {
    // Runs as the first task the engine posts, since the parts need `context()` and that needs a
    // shared owner. Other tasks use `recording_`, `highlights` and `replay` without a null check
    // and rely on this having run before them.
    recording_ = std::make_unique<RecordingSession>(context(), *media_, makeRecording_, wallClock_);
    highlights = std::make_unique<HighlightPlayer>(context(), makeHighlightPlayback_);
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

ClipPlayout& QuelvoEngine::State::clipPlayout() {
    // Made on first use. `stop` also comes through here, so stopping a program that never played a
    // clip still creates the playout.
    if (!clipPlayout_) clipPlayout_ = makeClipPlayout_(media_);
    return *clipPlayout_;
}

// A capture gets its callbacks as soon as it exists, before its first selection.
MediaCapture& QuelvoEngine::State::captureFor(std::unique_ptr<MediaCapture>& slot) {
    // `slot` must be an element of `captures_`, because its index is found by subtracting the
    // array's start: a reference to the third element gives 2, and so the callbacks of camera slot
    // two. A unique_ptr stored elsewhere would give a meaningless index.
    if (!slot) {
        slot = makeCapture_(*media_);
        slot->setCallbacks(callbacksFor(std::size_t(&slot - captures_.data())));
    }
    return *slot;
}

// Captures call back on the media executor; each callback holds the engine weakly. Every
// capture feeds its camera slot, its microphone line, or both.
MediaCapture::Callbacks QuelvoEngine::State::callbacksFor(std::size_t capture) {
    // Index 0 gets video, audio and status callbacks, index 1 audio and status, indexes 2 and 3
    // video and status. Callbacks that do not apply stay empty, which `MediaCapture` allows.
    const WeakOwner<State> owner(weak_from_this());
    MediaCapture::Callbacks callbacks;
    if (const std::optional<CameraSlot> slot = slotOf(capture)) {
        callbacks.onVideoFormat =
            owner.bind([slot = *slot](State& state, const std::string& format) {
                state.takeFormat(slot, format);
            });
        callbacks.onVideo =
            owner.bind([slot = *slot](State& state, const CameraFrame& frame, double time) {
                state.takeFrame(slot, frame, time);
            });
        callbacks.onVideoReset =
            owner.bind([slot = *slot](State& state) { state.resetFrames(slot); });
    }
    if (audioOf(capture)) {
        callbacks.onAudio =
            owner.bind([capture](State& state, const std::vector<float>& samples, double time) {
                // The line is looked up again on arrival instead of storing its pointer in the
                // callback, so the callback holds no address inside a state that may be gone. The
                // result cannot be null here, as the same index passed the test above.
                state.audioOf(capture)->take(samples, time);
            });
        callbacks.onAudioReset =
            owner.bind([capture](State& state) { state.audioOf(capture)->clear(); });
    }
    callbacks.onStatus = owner.bind(
        [capture](State& state, const std::string& kind, bool ok, const std::string& message) {
            state.captureStatus(capture, kind, ok, message);
        });
    return callbacks;
}

// The pointer refers to a member of the state and is not owned by the caller. Null means the
// capture has no microphone line, as for indexes 2 and 3.
AudioInput* QuelvoEngine::State::audioOf(std::size_t capture) {
    if (capture == commentaryCapture) return &commentary_;
    if (capture == ambientCapture) return &ambient_;
    return nullptr;
}

const std::string& QuelvoEngine::State::deviceOf(CameraSlot slot) const {
    switch (slot) {
        case CameraSlot::one:
            return selected_.video;
        case CameraSlot::two:
            return selected_.secondaryVideo;
        case CameraSlot::three:
            return selected_.thirdVideo;
    }
    // Reached only with a value outside the three enumerators; the function must still return a
    // reference, and slot one's device serves.
    return selected_.video;
}

void QuelvoEngine::State::takeFrame(CameraSlot slot, const CameraFrame& frame, double time) {
    switch (slot) {
        case CameraSlot::one:
            // Media without a usable time stamp cannot be placed on the program's clock.
            if (!std::isfinite(time)) return;
            lastVideoTime_ = time;
            // Slot one keeps its own time-stamped history here, bounded by `slotOneHistory`: when
            // a new frame exceeds the limit, the oldest leaves at the front.
            cameras_.emplace_back(time, frame);
            while (cameras_.size() > slotOneHistory) cameras_.pop_front();
            return;
        case CameraSlot::two:
            return secondaryFrames_.append(frame, time);
        case CameraSlot::three:
            return thirdFrames_.append(frame, time);
    }
}

void QuelvoEngine::State::resetFrames(CameraSlot slot) {
    switch (slot) {
        case CameraSlot::one:
            cameras_.clear();
            // The last time is cleared together with the frames, otherwise it would still speak of
            // a frame that was just dropped.
            lastVideoTime_ = noFrameYet;
            return;
        case CameraSlot::two:
            secondaryFrames_ = {};
            return;
        case CameraSlot::three:
            thirdFrames_ = {};
            return;
    }
}

void QuelvoEngine::State::takeFormat(CameraSlot slot, const std::string& format) {
    // Does not report by itself; the new format goes out with the next report. Slot two's format
    // is held in two fields, which must be kept equal.
    status_.signal(slot).format = format;
    if (slot == CameraSlot::two) status_.secondaryFormat = format;
}

// A capture's own line about its camera or its microphone, reported at once; a line of a kind
// the capture does not feed is ignored.
void QuelvoEngine::State::captureStatus(std::size_t capture, const std::string& kind, bool ok,
                                        const std::string& message) {
    // For example, "video" from index 1 has no slot and "audio" from index 2 has no line; both
    // reach the last branch and return without a report.
    const std::optional<CameraSlot> slot = slotOf(capture);
    if (kind == "video" && slot) {
        cameraStatus(*slot, ok, message);
    } else if (kind == "audio" && capture == commentaryCapture) {
        status_.audio = message;
        status_.audioHealthy = ok;
    } else if (kind == "audio" && capture == ambientCapture) {
        status_.ambient = message;
        status_.ambientHealthy = ok;
    } else {
        return;
    }
    report();
}

// A failed inset camera drops its frames at once; a network camera reconnects by itself, and
// slot one's health follows its frames alone.
void QuelvoEngine::State::cameraStatus(CameraSlot slot, bool ok, const std::string& message) {
    // The message is stored before the early return, so the operator sees the text for slot one
    // and for network cameras too, even though their frames and health stay untouched.
    status_.signal(slot).message = message;
    if (slot == CameraSlot::two) status_.secondaryCamera = message;
    if (ok || slot == CameraSlot::one || isNetworkCamera(deviceOf(slot))) return;
    resetFrames(slot);
    status_.signal(slot).healthy = false;
    if (slot == CameraSlot::two) {
        status_.secondaryHealthy = false;
        status_.pipOnAir = false;
    }
}

void QuelvoEngine::State::clearMedia() {
    for (const CameraSlot slot : CameraSlots::allCases) resetFrames(slot);
    commentary_.clear();
    ambient_.clear();
}

void QuelvoEngine::State::start(const ProgramInputs& inputs) {
    // A running program keeps its epoch, tick and status and takes the inputs as a selection.
    if (status_.running && stopsInFlight_ == 0) {
        // The program is already on air, so this is an ordinary selection: unchanged cameras are
        // not reset, and moving devices between slots is refused.
        select(inputs, false);
        return;
    }
    // Checked before the start is parked, so a bad choice is reported at once and not after the
    // stop. A start that was parked earlier stays in place when this one is refused.
    if (refused(inputs, nullptr)) return;
    if (stopsInFlight_ > 0) {
        // Only the newest start is remembered. Starting with A and then B while a stop is in
        // flight brings up B alone.
        startAfterStop_ = inputs;
        return;
    }

    cameraRouting_ = CameraRouting{};
    selected_ = inputs;
    // Creates the captures that do not exist yet, which is why the `select` calls below can use
    // the pointers without a check.
    for (auto& capture : captures_) captureFor(capture);

    frameClock_.start(now());
    clearMedia();
    // Only the meters go back to their initial level; the gain, mute and delay the operator set
    // are not assigned here.
    commentary_.meter = ambient_.meter = mixMeterWindow_ = AudioLevel{};

    // A loaded replay clip survives a restart; the rest of the replay state starts fresh.
    const ReplayStatus kept = status_.replay;
    // This wipes the whole status, including the last error, so fields that must survive a restart
    // have to be copied from `kept` below. A new replay field that belongs to the loaded clip
    // needs its own line there.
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

    // Assigning also releases any activity held before; without a factory the program simply runs
    // without one.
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
                                 // The timer callback locks the state for one tick only. Once the
                                 // state is gone it cancels itself through its own copy of the
                                 // handle, since nobody else is left to do so.
                                 if (auto state = weak.lock()) {
                                     state->renderTick();
                                 } else {
                                     timer->cancel();
                                 }
                             });
    report();
}

void QuelvoEngine::State::stop(std::function<void()> completion) {
    // A later stop overrides a start that is still waiting: stop, start, stop ends with the
    // program stopped.
    startAfterStop_.reset();
    // Counts stops, not just whether one is running: every stop walks the captures itself and
    // calls its own completion, and a parked start must wait for the last of them.
    ++stopsInFlight_;
    if (timer_) timer_->cancel();
    timer_.reset();
    // Set at once, although the captures are still stopping, so recordings, clips and camera cuts
    // are refused from here on.
    status_.running = false;
    programActivity_.reset();
    lastRenderCallback_.reset();

    clipPlayout().stopVisual();
    clipPlayout().stopAudio();
    clipPlayout().clearIssue();
    mirrorClips();
    takeWaitingScreenOff();
    // A null frame empties the camera previews, which would otherwise keep showing the last
    // picture. The program's own store is not touched here.
    for (ProgramFrameStore& preview : monitors_->cameras) preview.publish(nullptr);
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
    // From here the work continues in completions; this function returns before the captures have
    // stopped, and the stopped status is reported when the chain ends.
    stopCaptures(0, std::move(completion));
}

// One capture after the other, each when the previous one's completion came back.
void QuelvoEngine::State::stopCaptures(std::size_t next, std::function<void()> completion) {
    // The end of the chain. Media is cleared only now because a capture that was still stopping
    // could have delivered more frames, and the recording is closed after its sources have ended.
    if (next == captures_.size()) {
        clearMedia();
        finishRecording(std::nullopt,
                        [weak = weak_from_this(), completion = std::move(completion)] {
                            // The caller's completion runs even when the state is gone, so a
                            // waiting stop is not left hanging. With the state alive the order
                            // matters: report, then completion, then `stopFinished`, so whoever
                            // waited for the stop hears of it before a parked start changes the
                            // status again.
                            auto state = weak.lock();
                            if (state) state->report();
                            if (completion) completion();
                            if (state) state->stopFinished();
                        });
        return;
    }
    // With four captures, `next` runs 0, 1, 2, 3 and the call with 4 ends the chain. A capture
    // that was never needed is created here just to be stopped, which keeps the chain the same for
    // a stop without a start.
    captureFor(captures_[next])
        .stop(WeakOwner(weak_from_this())
                  .bind([next, completion = std::move(completion)](State& state) mutable {
                      state.stopCaptures(next + 1, std::move(completion));
                  }));
}

void QuelvoEngine::State::stopFinished() {
    // With two stops in flight the first to finish lowers the count from 2 to 1 and returns; the
    // second brings it to 0 and may start the program.
    if (--stopsInFlight_ > 0 || !startAfterStop_) return;
    // The exchange empties the parked start before `start` runs, so it is used once, and hands
    // over a value of its own rather than a reference into the member.
    start(*std::exchange(startAfterStop_, std::nullopt));
}

// A refusal leaves its reason in `lastError`.
bool QuelvoEngine::State::refused(const ProgramInputs& inputs, const ProgramInputs* running) {
    const std::optional<std::string> refusal = refusalOf(inputs, running);
    if (!refusal) return false;
    status_.lastError = refusal;
    report();
    return true;
}

void QuelvoEngine::State::select(const ProgramInputs& in, bool forceVideo) {
    // Nothing has been changed yet at this point, so a refused selection leaves the running
    // devices and their frames as they were.
    if (refused(in, &selected_)) return;

    // The blocks below compare against the old selection, so `selected_` may only be overwritten
    // after its comparison. `forceVideo` restarts slot one even when its device and mode are the
    // same; the other slots have no such switch.
    if (in.video != selected_.video || in.videoMode != selected_.videoMode || forceVideo) {
        resetFrames(CameraSlot::one);
        status_.cameraHealthy = false;
        status_.cameraFormat.clear();
        status_.camera = in.video.empty() ? "Test slate" : "Connecting…";
    }
    // Only a changed microphone loses its buffered sound; switching a camera leaves both audio
    // lines running.
    if (in.audio != selected_.audio) commentary_.clear();
    if (in.ambient != selected_.ambient) ambient_.clear();
    selected_.video = in.video;
    selected_.audio = in.audio;
    selected_.ambient = in.ambient;
    selected_.videoMode = in.videoMode;
    status_.audioConfigured = !in.audio.empty();
    status_.ambientConfigured = !in.ambient.empty();

    if (in.secondaryVideo != selected_.secondaryVideo ||
        in.secondaryMode != selected_.secondaryMode) {
        resetFrames(CameraSlot::two);
        // Slot two has status fields of its own next to its camera signal, so both are reset. Slot
        // three has only the signal, which is replaced as a whole further down.
        status_.secondaryHealthy = false;
        status_.pipOnAir = false;
        status_.secondaryFormat.clear();
        status_.signal(CameraSlot::two).format.clear();
        status_.secondaryCamera = in.secondaryVideo.empty() ? "Off" : "Connecting…";
    }
    selected_.secondaryVideo = in.secondaryVideo;
    selected_.secondaryMode = in.secondaryMode;

    if (in.thirdVideo != selected_.thirdVideo || in.thirdMode != selected_.thirdMode) {
        resetFrames(CameraSlot::three);
        status_.signal(CameraSlot::three) = CameraSignal{};
    }
    selected_.thirdVideo = in.thirdVideo;
    selected_.thirdMode = in.thirdMode;

    // The captures are told their choice even if it did not change. `captureFor` is needed here
    // because a selection may arrive before the first start, when no capture exists.
    captureFor(capture_).select(in.video, in.audio, in.videoMode, forceVideo);
    captureFor(ambientCapture_).select("", in.ambient, VideoInputMode::automatic, false);
    captureFor(secondaryCapture_).select(in.secondaryVideo, "", in.secondaryMode, false);
    captureFor(thirdCapture_).select(in.thirdVideo, "", in.thirdMode, false);
}

void QuelvoEngine::State::takeWaitingScreenOff() {
    // Does not report; `cutCamera` does so once its own changes are complete, and `stop` at the
    // end of its chain.
    status_.pregame = false;
    pregameSource_.reset();
    highlights->stop();
}

void QuelvoEngine::State::cutCamera(CameraSlot slot) {
    if (!status_.running) return;
    // A cut needs a picture that exists now: the sources are worked out for the current tick, and
    // a slot without a frame is not available. Slot one with no device chosen is the exception, as
    // it stands for the test slate.
    const auto sources = sourceFrames(frameClock_.frameTime(frameClock_.tick()), now());
    const bool available =
        sources[CameraSlots::index(slot)] || (slot == CameraSlot::one && selected_.video.empty());
    if (replay->onAir() || !available) return;
    // The routing and `status_.activeCamera` must name the same camera, so both are set in this
    // call. Visual clips and the waiting screen go off as well, since they would otherwise stay in
    // place of the chosen camera.
    cameraRouting_.active = slot;
    clipPlayout().stopVisual();
    mirrorClips();
    takeWaitingScreenOff();
    status_.activeCamera = slot;
    report();
}

void QuelvoEngine::State::setPictureInPicture(const PictureInPicture& pip, CameraSlot inset) {
    pictureInPicture_ = pip;
    cameraRouting_.inset = inset;
}

void QuelvoEngine::State::setAudio(float gainDB, bool muted, bool testTone, std::int64_t delayMS) {
    // Taken over whether or not the program runs. The test tone is a switch of the engine itself,
    // not of the commentary line.
    commentary_.gain = gainDB;
    commentary_.muted = muted;
    tone_ = testTone;
    commentary_.delay.set(delayMS);
}

void QuelvoEngine::State::setAmbient(float gainDB, bool muted, std::int64_t delayMS) {
    ambient_.gain = gainDB;
    ambient_.muted = muted;
    ambient_.delay.set(delayMS);
}

// A board handed to the renderer with a revision is traced from here onto the air.
void QuelvoEngine::State::markScoreboardRendered(const Scoreboard& board,
                                                 std::optional<std::uint64_t> revision) {
    if (!revision) {
        // A board without a revision is not traced, and the trace of the previous board must not
        // stay behind as if it belonged to this one.
        status_.scoreboardRendered.reset();
        return;
    }
    status_.scoreboardRendered = ScoreboardRenderTrace::make(
        *revision,
        ScoreboardTraceValues::make(board.homeScore, board.awayScore, board.homeSets,
                                    board.awaySets, board.stage),
        board.enabled, board.controllerClock, wallClock_->now());
}

void QuelvoEngine::State::startRecording(const std::filesystem::path& root) {
    if (!status_.running) return;
    // The recording begins with the tick after the current one: at tick 120 it is given 121.
    recording_->start(root, frameClock_.tick() + 1);
}

void QuelvoEngine::State::finishRecording(std::optional<QuelvoError> error,
                                          std::function<void()> completion) {
    // Used both by the program's stop and by the operator's stop of the recording alone, so it
    // must not depend on `status_.running`.
    recording_->finish(std::move(error), std::move(completion));
}

void QuelvoEngine::State::setRecordingGame(std::optional<RecordingManifest::GameIdentity> game) {
    // When the session reports no change, replays are kept; otherwise they are forgotten, as they
    // belong to the previous game.
    if (!recording_->setGame(std::move(game))) return;
    replay->forgetAll(status_.running);
}

void QuelvoEngine::State::toggleClip(const BroadcastClip& clip, int slot) {
    if (!status_.running) return;
    const ReplayStatus& r = status_.replay;
    const bool replayBusy = r.playing || r.preparing || r.capturing || r.saving;
    // A replay that is playing, preparing, capturing or saving blocks clips with a picture, but an
    // audio clip may still be toggled. The refusal is silent.
    if (clip.kind != BroadcastClip::Kind::audio && replayBusy) return;
    clipPlayout().toggle(clip, slot);
    mirrorClips();
    report();
}

void QuelvoEngine::State::clearClipPlayback() {
    clipPlayout().stopVisual();
    clipPlayout().stopAudio();
    clipPlayout().clearIssue();
    mirrorClips();
    report();
}

void QuelvoEngine::State::importBroadcastClip(const std::filesystem::path& source,
                                              const std::filesystem::path& root,
                                              BroadcastClipPreparer::Completion completion) {
    std::filesystem::path folder;
    // Finding the session folder can throw. The exception goes to the completion with an empty
    // clip, so the caller's task ends with the error instead of the exception escaping into the
    // media executor.
    try {
        folder = recording_->sessionFolder(root);
    } catch (...) {
        if (completion) completion(std::current_exception(), BroadcastClip{});
        return;
    }
    clipPreparer_->prepare(source, folder / "Clips", std::move(completion));
}

void QuelvoEngine::State::setPregame(bool on, std::shared_ptr<ProgramFrameStore> source,
                                     std::optional<HighlightPlaylist> playlist) {
    if (on) {
        // A refused request returns before anything is changed, so the picture on air and the
        // highlights stay as they are. Turning the screen off is not checked and works on a
        // stopped program too.
        if (!status_.running || replay->blocksWaitingScreen()) return;
        replay->returnToLiveOnQueue();
        clipPlayout().stopVisual();
        mirrorClips();
        // An earlier playlist ends even if the new request brings none; otherwise old highlights
        // would run on over the new source.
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

QuelvoEngine::QuelvoEngine(Dependencies dependencies)
    : publisher_(requireParts(dependencies).publisher),
      state_(dependencies.media, std::move(dependencies), monitors_) {
    // Posted before the constructor returns, and so ahead of the tasks that callers can add.
    state_.post(&State::assemble);
}

QuelvoEngine::~QuelvoEngine() = default;

void QuelvoEngine::release(std::shared_ptr<QuelvoEngine>& engine) {
    if (!engine) return;
    // The future is fetched first because the engine may no longer exist after the reset. Only the
    // last holder waits; with a use count of 2, the call drops its share and returns at once.
    const std::shared_future<void> gone = engine->stateGone();
    const bool last = engine.use_count() == 1;
    engine.reset();
    if (last) gone.wait();
}

std::vector<CaptureDevice> QuelvoEngine::videoDevices(CapturePlatform& platform) {
    return DeviceCapture::devices(platform, CaptureMediaType::video);
}

std::vector<CaptureDevice> QuelvoEngine::audioDevices(CapturePlatform& platform) {
    return DeviceCapture::devices(platform, CaptureMediaType::audio);
}

ProgramFrameStore& QuelvoEngine::frames() {
    // Handed out without a hop to the media executor: the store has its own lock, so monitors may
    // read it from their threads.
    return monitors_->program;
}

std::array<ProgramFrameStore, 3>& QuelvoEngine::cameraPreviews() {
    return monitors_->cameras;
}

void QuelvoEngine::setOnStatus(StatusCallback callback) {
    state_.post(&State::setOnStatus, std::move(callback));
}

void QuelvoEngine::start(ProgramInputs inputs) {
    state_.post(&State::start, std::move(inputs));
}

Task<void> QuelvoEngine::stop() {
    // The publisher is stopped on the caller's thread, before the queued work, so it need not wait
    // for tasks already on the media executor. The returned task ends after the captures and the
    // recording have finished.
    publisher_->stop();
    return startNow<void>(
        [this](Completion<void> stopped) { state_.post(&State::stop, ended(std::move(stopped))); });
}

void QuelvoEngine::select(ProgramInputs inputs, bool forceVideo) {
    state_.post(&State::select, std::move(inputs), forceVideo);
}

void QuelvoEngine::cutCamera(CameraSlot slot) {
    state_.post(&State::cutCamera, slot);
}

void QuelvoEngine::setPictureInPicture(PictureInPicture pip, CameraSlot inset) {
    state_.post(&State::setPictureInPicture, pip, inset);
}

void QuelvoEngine::setAudio(float gainDB, bool muted, bool testTone, std::int64_t delayMS) {
    state_.post(&State::setAudio, gainDB, muted, testTone, delayMS);
}

void QuelvoEngine::setAmbient(float gainDB, bool muted, std::int64_t delayMS) {
    state_.post(&State::setAmbient, gainDB, muted, delayMS);
}

// The corner first, then the board, then the break screen: one redraw, in one task.
void QuelvoEngine::setScoreboard(ScoreboardUpdate update) {
    state_.post([update = std::move(update)](State& state) {
        state.composer->update(update.placement);
        state.composer->update(update.board);
        state.composer->setBreakDetails(update.breakDetails);
        // Traced last, after the composer has taken the board, so the trace does not name a board
        // that was not handed over yet.
        state.markScoreboardRendered(update.board, update.traceRevision);
    });
}

void QuelvoEngine::setScoreboardPlacement(ScoreboardPlacement placement) {
    state_.post([placement](State& state) { state.composer->update(placement); });
}

void QuelvoEngine::setBanner(BroadcastBanner banner) {
    state_.post([banner = std::move(banner)](State& state) { state.composer->update(banner); });
}

void QuelvoEngine::setBreakMessage(BreakMessage message) {
    state_.post([message](State& state) { state.composer->setBreakMessage(message); });
}

void QuelvoEngine::setBreakDetails(BreakScreenDetails details) {
    state_.post(
        [details = std::move(details)](State& state) { state.composer->setBreakDetails(details); });
}

void QuelvoEngine::startRecording(std::filesystem::path root) {
    state_.post(&State::startRecording, std::move(root));
}

Task<void> QuelvoEngine::stopRecording() {
    return startNow<void>([this](Completion<void> finished) {
        // No error is passed, so the recording closes as a normal end and the program itself keeps
        // running.
        state_.post(&State::finishRecording, std::nullopt, ended(std::move(finished)));
    });
}

void QuelvoEngine::setRecordingGame(std::optional<RecordingManifest::GameIdentity> game) {
    state_.post(&State::setRecordingGame, std::move(game));
}

void QuelvoEngine::toggleClip(BroadcastClip clip, int slot) {
    state_.post(&State::toggleClip, std::move(clip), slot);
}

void QuelvoEngine::clearClipPlayback() {
    state_.post(&State::clearClipPlayback);
}

Task<BroadcastClip> QuelvoEngine::importBroadcastClip(std::filesystem::path source,
                                                      std::filesystem::path root) {
    // The lambda takes `source` and `root` by reference and moves them into the posted task, so it
    // has to run before this function returns.
    return startNow<BroadcastClip>([&](Completion<BroadcastClip> prepared) {
        BroadcastClipPreparer::Completion answer =
            [prepared = std::move(prepared)](std::exception_ptr error, BroadcastClip clip) {
                // An error wins over the clip: when both are given, the task fails and the clip is
                // dropped.
                prepared(error ? Outcome<BroadcastClip>(error)
                               : Outcome<BroadcastClip>(std::move(clip)));
            };
        state_.post(&State::importBroadcastClip, std::move(source), std::move(root),
                    std::move(answer));
    });
}

void QuelvoEngine::setPregame(bool on, std::shared_ptr<ProgramFrameStore> source,
                              std::optional<HighlightPlaylist> playlist) {
    state_.post(&State::setPregame, on, std::move(source), std::move(playlist));
}

void QuelvoEngine::setHighlightGain(float decibels) {
    state_.post([decibels](State& state) { state.highlights->setGain(decibels); });
}

void QuelvoEngine::captureReplay(std::filesystem::path root, ReplayOptions options) {
    // Replay commands go straight to `ReplayControl` without a check of the running program here,
    // so conditions for them belong in that class.
    state_.post(
        [root = std::move(root), options](State& state) { state.replay->capture(root, options); });
}

void QuelvoEngine::playReplay() {
    state_.post([](State& state) { state.replay->play(); });
}

void QuelvoEngine::returnToLive() {
    state_.post([](State& state) { state.replay->returnToLive(); });
}

void QuelvoEngine::resetReplay() {
    state_.post([](State& state) { state.replay->reset(); });
}

Task<void> QuelvoEngine::importReplay(std::filesystem::path source, std::filesystem::path root) {
    return state_.call(
        [](State& state, const std::filesystem::path& source, const std::filesystem::path& root) {
            state.replay->importClip(source, root);
        },
        std::move(source), std::move(root));
}

}  // namespace quelvo
