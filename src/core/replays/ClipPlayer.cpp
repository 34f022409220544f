/*
 * Keeps two lanes, each with at most one clip on air and one in preparation, and mirrors their
 * slots in the status. toggle starts or stops a lane; a preparation's answer is posted to the
 * media executor, where completed compares revisions before it swaps the clip in. render sets the
 * clock that start times and time-outs are measured by, drops slow preparations, then mixes the
 * lanes into one tick. Lane state has no lock, so it must be touched on that executor only.
 */
#include "replays/ClipPlayer.hpp"

#include <utility>

#include "media/AudioMix.hpp"
#include "media/QuelvoFormat.hpp"

namespace quelvo {

namespace {

constexpr double ticksPerSecond = 30;
constexpr const char* visualTimedOut =
    "Clip preparation timed out. The previous picture is unchanged.";
constexpr const char* audioTimedOut = "Audio clip preparation timed out. Try loading it again.";

std::string clipMessage(int slot, const char* rest) {
    return "Clip " + std::to_string(slot + 1) + rest;
}

}  // namespace

ClipPlayer::ClipPlayer(std::weak_ptr<Executor> media, PlaybackFactory makePlayback)
    : media_(std::move(media)), makePlayback_(std::move(makePlayback)) {}

// Players are shared and may outlive this object, so both lanes stop theirs here.
ClipPlayer::~ClipPlayer() {
    stop(LaneKind::visual);
    stop(LaneKind::audio);
}

ClipPlayout::Factory ClipPlayer::factory(PlaybackFactory makePlayback) {
    return [makePlayback = std::move(makePlayback)](std::weak_ptr<Executor> media) {
        return std::make_unique<ClipPlayer>(std::move(media), makePlayback);
    };
}

std::optional<int>& ClipPlayer::onAirSlot(LaneKind kind) {
    return kind == LaneKind::visual ? status_.visualSlot : status_.audioSlot;
}

std::optional<int>& ClipPlayer::preparingSlot(LaneKind kind) {
    return kind == LaneKind::visual ? status_.preparingVisual : status_.preparingAudio;
}

void ClipPlayer::toggle(const BroadcastClip& clip, int slot) {
    if (slot < 0 || slot >= slotCount) return;
    const LaneKind kind =
        clip.kind == BroadcastClip::Kind::audio ? LaneKind::audio : LaneKind::visual;
    if (status_.isActive(slot) || status_.isPreparing(slot)) {
        stop(kind);
        return;
    }
    start(kind, clip, slot);
}

void ClipPlayer::start(LaneKind kind, const BroadcastClip& clip, int slot) {
    Lane& chosen = lane(kind);
    const Uuid revision = Uuid::random();
    // Made before the lane changes, so if the factory throws, a preparation under way is left
    // alone.
    const std::shared_ptr<HighlightPlayback> player = makePlayback_();
    abandonPending(kind);
    chosen.pending = player;
    chosen.revision = revision;
    chosen.loadingAt = tick_;
    preparingSlot(kind) = slot;
    status_.issue.reset();
    player->prepare(clip.url, clip.duration, clip.kind == BroadcastClip::Kind::image,
                    clip.kind == BroadcastClip::Kind::audio,
                    // The player keeps this answer until it gives it: held strongly here, the
                    // two would keep each other.
                    [self = std::weak_ptr<ClipPlayer*>(self_), media = media_,
                     weakPlayer = std::weak_ptr<HighlightPlayback>(player), revision, clip, slot,
                     kind](std::exception_ptr error) {
                        const std::shared_ptr<HighlightPlayback> player = weakPlayer.lock();
                        if (!player) return;
                        // Without an executor there is nowhere to report to, so the player is just
                        // stopped.
                        const std::shared_ptr<Executor> executor = media.lock();
                        if (!executor) {
                            player->stop();
                            return;
                        }
                        // The task holds the player strongly, which keeps it alive until completed
                        // takes it over or it is stopped.
                        executor->post([self, player, revision, clip, slot, kind, error] {
                            if (const auto owner = self.lock()) {
                                (*owner)->completed(kind, revision, player, clip, slot, error);
                            } else {
                                player->stop();
                            }
                        });
                    });
}

void ClipPlayer::completed(LaneKind kind, const Uuid& revision,
                           std::shared_ptr<HighlightPlayback> player, const BroadcastClip& clip,
                           int slot, const std::exception_ptr& error) {
    Lane& chosen = lane(kind);
    // The answer belongs to an earlier start. The lane may already hold a newer pending player, so
    // only the answering one is stopped and the lane is left as it is.
    if (revision != chosen.revision) {
        player->stop();
        return;
    }
    chosen.pending.reset();
    chosen.loadingAt.reset();
    preparingSlot(kind).reset();
    // On failure the clip on air is not touched and keeps playing.
    if (error) {
        player->stop();
        status_.issue = clipMessage(slot, " could not play. Reload the file and try again.");
        return;
    }
    if (chosen.playing) chosen.playing->player->stop();
    // Starting on the next tick makes the first rendered time 0: ready after tick 100, the clip
    // gets start 101 and is at 0 seconds there.
    chosen.playing = Playing{slot, clip, std::move(player), tick_ + 1};
    onAirSlot(kind) = slot;
}

void ClipPlayer::abandonPending(LaneKind kind) {
    Lane& chosen = lane(kind);
    if (chosen.pending) chosen.pending->stop();
    chosen.pending.reset();
    chosen.loadingAt.reset();
}

void ClipPlayer::stop(LaneKind kind) {
    Lane& chosen = lane(kind);
    // The new revision makes an answer already posted to the executor fail the check in completed.
    chosen.revision = Uuid::random();
    abandonPending(kind);
    if (chosen.playing) chosen.playing->player->stop();
    chosen.playing.reset();
    onAirSlot(kind).reset();
    preparingSlot(kind).reset();
}

void ClipPlayer::stopVisual() {
    stop(LaneKind::visual);
}

void ClipPlayer::stopAudio() {
    stop(LaneKind::audio);
}

// The lane's current clip, if any, plays on.
void ClipPlayer::timeOut(LaneKind kind, const char* message) {
    Lane& chosen = lane(kind);
    // With loading begun at tick 100, tick 400 is still in time and tick 401 gives up.
    if (!chosen.loadingAt || tick_ - *chosen.loadingAt <= preparationTicks) return;
    chosen.revision = Uuid::random();
    abandonPending(kind);
    preparingSlot(kind).reset();
    status_.issue = message;
}

// Counted in ticks since the start, so 45 ticks after it is 1.5 seconds.
double ClipPlayer::clipTime(const Playing& playing) const {
    return double(tick_ - playing.start) / ticksPerSecond;
}

ClipPlayout::Rendered ClipPlayer::render(std::int64_t tick) {
    // Set first, because timeOut and clipTime read tick_ rather than the argument.
    tick_ = tick;
    timeOut(LaneKind::visual, visualTimedOut);
    timeOut(LaneKind::audio, audioTimedOut);
    Rendered result{nullptr, std::vector<float>(std::size_t(QuelvoFormat::samplesPerTick), 0.0f)};

    if (visual_.playing && tick >= visual_.playing->start) {
        const Playing& playing = *visual_.playing;
        const double seconds = clipTime(playing);
        // A still is not ended by its duration, which the importer sets to 0; a 2 second video
        // ends 60 ticks after its start.
        if (playing.clip.kind != BroadcastClip::Kind::image && seconds >= playing.clip.duration) {
            stopVisual();
        } else if (FrameRef picture = playing.player->frame(seconds)) {
            result.picture = std::move(picture);
            if (playing.clip.kind == BroadcastClip::Kind::video) {
                result.samples = playing.player->audio(seconds);
            }
        } else {
            // Copied out, because stopVisual resets the lane and leaves playing dangling.
            const int slot = playing.slot;
            stopVisual();
            status_.issue = clipMessage(slot, " stalled — returned to the previous view.");
        }
    }
    if (audio_.playing && tick >= audio_.playing->start) {
        const Playing& playing = *audio_.playing;
        const double seconds = clipTime(playing);
        if (seconds >= playing.clip.duration) {
            stopAudio();
        } else {
            // Added to what the visual lane put there, so this lane has to come second.
            result.samples = AudioMix::sum(result.samples, playing.player->audio(seconds)).first;
        }
    }
    return result;
}

}  // namespace quelvo
