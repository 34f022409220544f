/*
 * Runs a replay from capture or import through preparation to tick-by-tick playback, with the
 * shared engine status as its visible state. The buffer, the player and the importer answer
 * through callbacks that hop back before they touch that status. Play and import each draw a fresh
 * revision, and an answer with an outdated one is dropped. A set start tick is what makes step
 * deliver pictures; returning to live clears it together with the player.
 */
#include "engine/ReplayControl.hpp"

#include <algorithm>
#include <utility>

#include "engine/FrameClock.hpp"
#include "platform/Outcome.hpp"

namespace quelvo {

namespace {

constexpr const char* preparationFailedMessage = "Replay could not be prepared";
constexpr const char* importFailedMessage = "Video import failed. The current clip is unchanged.";

}  // namespace

ReplayControl::ReplayControl(EngineContext context, Parts parts)
    : context_(std::move(context)), parts_(std::move(parts)) {}

void ReplayControl::begin() {
    lastCapturedClip_.reset();
    // The handler is in place before the reset below, so whatever the buffer reports from then on
    // arrives in bridge.
    parts_.buffer.setOnStatus([this, hop = context_.hop](ReplayStatus buffer) {
        hop([this, buffer = std::move(buffer)] { bridge(buffer); }, nullptr);
    });
    parts_.buffer.reset(true);
}

void ReplayControl::end() {
    returnToLiveOnQueue();
    parts_.buffer.suspend();
}

// Reads the flags bridge last copied, so it follows the buffer's reports rather than the buffer
// itself.
bool ReplayControl::bufferBusy() const {
    return context_.status.replay.capturing || context_.status.replay.saving;
}

bool ReplayControl::onAir() const {
    return context_.status.replay.playing || context_.status.replay.preparing;
}

bool ReplayControl::blocksWaitingScreen() const {
    return bufferBusy() || context_.status.replay.preparing;
}

void ReplayControl::bridge(const ReplayStatus& buffer) {
    ReplayStatus& replay = context_.status.replay;
    replay.bufferedSeconds = buffer.bufferedSeconds;
    replay.capturing = buffer.capturing;
    replay.saving = buffer.saving;
    // A report without an error leaves an earlier message standing; starting a capture, playback
    // or import clears it.
    if (buffer.error) replay.error = buffer.error;
    // Only a path that differs from the last reported one replaces the current clip. If the buffer
    // reports A, the operator imports B and the buffer reports A again with a new buffered length,
    // B stays.
    if (buffer.clipURL && buffer.clipURL != lastCapturedClip_) {
        replay.clipURL = buffer.clipURL;
        replay.clipDuration = buffer.clipDuration;
        replay.capturedOptions = buffer.capturedOptions;
        replay.imported = false;
        replay.isStill = false;
    }
    // Stored even when empty, so a path that comes back after an empty report counts as new.
    lastCapturedClip_ = buffer.clipURL;
    context_.report();
}

void ReplayControl::capture(const std::filesystem::path& root, ReplayOptions options) {
    EngineStatus& status = context_.status;
    ReplayStatus& replay = status.replay;
    if (!status.running || status.pregame || parts_.visualClipBusy()) return;
    if (!replay.canCapture(options)) return;
    replay.error.reset();
    std::filesystem::path folder;
    try {
        folder = parts_.sessionFolder(root);
    } catch (const std::exception& error) {
        replay.error = error.what();
        context_.report();
        return;
    }
    // Nothing is marked as capturing here; progress, clip and errors come back through bridge.
    parts_.buffer.capture(context_.tick(), folder / "Replays", options);
}

void ReplayControl::play() {
    EngineStatus& status = context_.status;
    ReplayStatus& replay = status.replay;
    if (!status.running || status.pregame || parts_.visualClipBusy()) return;
    if (onAir() || bufferBusy() || replay.importing || !replay.clipURL) return;
    // Makes the answer to any earlier preparation outdated.
    revision_ = Uuid::random();
    replay.error.reset();
    playback_ = parts_.makePlayback();
    replay.preparing = true;
    context_.report();
    // The callback holds the player weakly, so a player that stores its callback doesn't keep
    // itself alive through it.
    playback_->prepare(
        *replay.clipURL, replay.isStill,
        [this, hop = context_.hop, revision = revision_,
         player = std::weak_ptr<ReplayPlayback>(playback_)](std::exception_ptr error) {
            hop([this, revision, player, error] { prepared(revision, player.lock(), error); },
                nullptr);
        });
}

void ReplayControl::prepared(const Uuid& revision, const std::shared_ptr<ReplayPlayback>& player,
                             const std::exception_ptr& error) {
    EngineStatus& status = context_.status;
    // The replay was returned to live or started anew meanwhile, or the program stopped; the late
    // player is stopped and the status is left to whoever owns it now.
    if (revision != revision_ || !status.running) {
        if (player) player->stop();
        return;
    }
    status.replay.preparing = false;
    if (error) {
        // Clears the preparing flag and the player but keeps the clip, so play can be tried again.
        returnToLiveOnQueue();
        status.replay.error = messageOf(error, preparationFailedMessage);
    } else {
        // Playback counts from the next tick: prepared at tick 100, the replay starts at 101, and
        // step(101) asks for the frame at 0 seconds.
        startTick_ = context_.tick() + 1;
        status.replay.playing = true;
        status.replay.remainingSeconds = status.replay.clipDuration;
    }
    context_.report();
}

void ReplayControl::returnToLiveOnQueue() {
    // A preparation still under way finds its revision outdated when it answers, so it can't put
    // the replay back on air.
    revision_ = Uuid::random();
    if (playback_) playback_->stop();
    playback_.reset();
    startTick_.reset();
    ReplayStatus& replay = context_.status.replay;
    replay.playing = false;
    replay.preparing = false;
    replay.remainingSeconds = 0;
}

void ReplayControl::forgetClip() {
    ReplayStatus& replay = context_.status.replay;
    replay.clipURL.reset();
    replay.imported = false;
    replay.isStill = false;
    // Taken from a fresh status, so the default length is defined in one place.
    replay.clipDuration = ReplayStatus{}.clipDuration;
    replay.capturedOptions.reset();
    replay.error.reset();
}

void ReplayControl::returnToLive() {
    returnToLiveOnQueue();
    forgetClip();
    context_.report();
}

void ReplayControl::reset() {
    // Unlike returnToLive, this doesn't interrupt anything: it does nothing while a capture, save,
    // import or replay is under way.
    if (bufferBusy() || context_.status.replay.importing || onAir()) return;
    forgetClip();
    context_.report();
}

void ReplayControl::importClip(const std::filesystem::path& source,
                               const std::filesystem::path& root) {
    ReplayStatus& replay = context_.status.replay;
    // A refused import tells the operator why, whereas capture and play return silently.
    if (replay.importing || bufferBusy() || onAir()) {
        replay.error = busyDropMessage;
        context_.report();
    } else {
        std::optional<std::filesystem::path> folder;
        try {
            folder = parts_.sessionFolder(root);
        } catch (const std::exception& error) {
            replay.error = error.what();
            context_.report();
        }
        if (folder) {
            importRevision_ = Uuid::random();
            replay.importing = true;
            replay.error.reset();
            context_.report();
            parts_.importer->prepare(
                source, *folder / "Replays", false,
                [this, hop = context_.hop, revision = importRevision_](
                    std::exception_ptr error, ReplayImport::Prepared result) {
                    hop([this, revision, error, result] { imported(revision, error, result); },
                        nullptr);
                });
        }
    }
}

void ReplayControl::imported(const Uuid& revision, std::exception_ptr error,
                             ReplayImport::Prepared result) {
    // forgetAll drew a new revision, so this result belongs to the previous game and must not
    // become the new game's clip.
    if (revision != importRevision_) return;
    ReplayStatus& replay = context_.status.replay;
    replay.importing = false;
    // On failure only the message changes; the clip from before the import remains playable.
    if (error) {
        replay.error = messageOf(error, importFailedMessage);
    } else {
        replay.clipURL = result.file;
        replay.clipDuration = result.duration;
        replay.capturedOptions.reset();
        replay.imported = true;
        replay.isStill = result.isStill;
    }
    context_.report();
}

void ReplayControl::forgetAll(bool running) {
    // The status reset below also clears the importing flag, so a new import may start while the
    // old one still runs; the new revision keeps their results apart.
    importRevision_ = Uuid::random();
    lastCapturedClip_.reset();
    returnToLiveOnQueue();
    context_.status.replay = ReplayStatus{};
    parts_.buffer.reset(running);
}

FrameRef ReplayControl::step(std::int64_t tick) {
    ReplayStatus& replay = context_.status.replay;
    // The difference is converted to double before the division, so fractions of a second survive.
    const auto elapsed = [&] { return double(tick - *startTick_) / FrameClock::ticksPerSecond; };
    // The end is checked before a frame is requested, so a clip that has run out isn't mistaken
    // for one that fell behind. A 5-second clip ends on the first tick with 5.0 or more seconds
    // elapsed; a still has no timed end. The start tick is tested before elapsed dereferences it.
    if (!replay.isStill && startTick_ && replay.clipDuration <= elapsed()) {
        returnToLiveOnQueue();
        forgetClip();
    }
    // Also taken right after a clip ended above, because returning to live cleared the start tick.
    if (!startTick_) return nullptr;
    const double seconds = elapsed();
    FrameRef frame = playback_ ? playback_->frame(seconds) : nullptr;
    // A missing frame ends the replay but keeps the clip, unlike a normal end, which forgets it.
    if (!frame) {
        returnToLiveOnQueue();
        replay.error = fellBehindMessage;
        return nullptr;
    }
    // A still can stay on air past its duration, which would otherwise give a negative remainder.
    replay.remainingSeconds = std::max(0.0, replay.clipDuration - seconds);
    return frame;
}

}  // namespace quelvo
