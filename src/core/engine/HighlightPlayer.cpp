/*
 * Plays a playlist's clips in shuffled order, giving each tick a picture with its sound, or
 * silence and no picture. `next` begins preparing a clip, the completion hops back into `ready`,
 * which sets the start tick, and `step` reads frames from there on. A clip that ends, fails,
 * stalls or takes too long leads back to `next`. Failed entries are passed over until `stop`
 * clears them.
 */
#include "engine/HighlightPlayer.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/FrameClock.hpp"
#include "media/AudioGain.hpp"
#include "media/QuelvoFormat.hpp"

namespace quelvo {

HighlightPlayer::HighlightPlayer(EngineContext context, PlaybackFactory makePlayback)
    : context_(std::move(context)), makePlayback_(std::move(makePlayback)) {}

void HighlightPlayer::play(HighlightPlaylist playlist) {
    playlist_ = std::move(playlist);
    next();
}

void HighlightPlayer::stop() {
    // A new revision makes a preparation still under way stale, so its late result is dropped in
    // `ready`.
    revision_ = Uuid::random();
    if (playback_) playback_->stop();
    playback_.reset();
    playlist_.reset();
    start_.reset();
    loadingAt_.reset();
    index_.reset();
    failed_.clear();
    shuffle_ = HighlightShuffle{};
    context_.status.highlightTitle.reset();
    context_.status.highlightIssue.reset();
}

void HighlightPlayer::setGain(float decibels) {
    // Infinities become 0 dB too, instead of the nearest limit; NaN would pass through the clamp
    // unchanged.
    if (!std::isfinite(decibels)) decibels = 0;
    gain_ = std::clamp(decibels, minimumGain, maximumGain);
}

// Prepares the next highlight in shuffled order; the issue of a skip that led here stays.
void HighlightPlayer::next() {
    revision_ = Uuid::random();
    if (playback_) playback_->stop();
    playback_.reset();
    start_.reset();
    loadingAt_.reset();
    context_.status.highlightTitle.reset();
    if (!playlist_) return;

    const int count = int(playlist_->clips.size());
    // This also catches an empty playlist (0 >= 0), so the draw below has at least one entry to
    // find.
    if (int(failed_.size()) >= count) {
        context_.status.highlightIssue = exhaustedMessage;
        return;
    }
    // Fewer entries have failed than there are, so every refill holds a playable one.
    std::optional<int> drawn = shuffle_.next(count);
    while (drawn && failed_.contains(*drawn)) drawn = shuffle_.next(count);
    const int index = *drawn;
    index_ = index;
    loadingAt_ = context_.tick();

    const HighlightPlaylist::Clip& entry = playlist_->clips[std::size_t(index)];
    playback_ = makePlayback_();
    playback_->prepare(
        entry.url, entry.duration, false, false,
        [this, hop = context_.hop, revision = revision_,
         player = std::weak_ptr<HighlightPlayback>(playback_), duration = entry.duration,
         title = entry.title, index](std::exception_ptr error) {
            hop([this, revision, player, error, duration, title,
                 index] { ready(revision, player.lock(), error, duration, title, index); },
                [player] {
                    if (auto orphan = player.lock()) orphan->stop();
                });
        });
}

void HighlightPlayer::ready(const Uuid& revision, const std::shared_ptr<HighlightPlayback>& player,
                            const std::exception_ptr& error, double duration,
                            const std::string& title, int index) {
    EngineStatus& status = context_.status;
    if (revision != revision_ || !status.pregame) {
        if (player) player->stop();
        return;
    }
    if (error) {
        failed_.insert(index);
        status.highlightIssue = failedMessage;
        next();
    } else {
        // `tick` gives the last rendered tick, so the clip's first frame falls on the next one.
        start_ = context_.tick() + 1;
        loadingAt_.reset();
        duration_ = duration;
        status.highlightTitle = title;
    }
    context_.report();
}

void HighlightPlayer::skip(const char* message) {
    if (index_) failed_.insert(*index_);
    context_.status.highlightIssue = message;
    next();
}

HighlightPlayer::Step HighlightPlayer::step(std::int64_t tick) {
    Step result;
    result.samples.assign(std::size_t(QuelvoFormat::samplesPerTick), 0.0f);
    if (!context_.status.pregame || !playlist_) return result;

    // A skip clears `start_` through `next`, so the playing branch below is passed over and this
    // tick stays silent.
    if (loadingAt_ && tick - *loadingAt_ > preparationTicks) skip(timedOutMessage);
    if (start_ && tick >= *start_) {
        const double seconds = double(tick - *start_) / FrameClock::ticksPerSecond;
        // A 2 second clip started at tick 100 plays ticks 100 to 159; at 160 the next one begins
        // preparing.
        if (seconds >= duration_) {
            next();
        } else if (FrameRef frame = playback_ ? playback_->frame(seconds) : nullptr) {
            result.picture = std::move(frame);
            result.samples = playback_->audio(seconds);
            // Short audio is padded with silence and long audio cut, so the mix gets exactly one
            // tick's worth.
            result.samples.resize(std::size_t(QuelvoFormat::samplesPerTick), 0.0f);
        } else {
            skip(stalledMessage);
        }
    }
    result.level = AudioGain::apply(result.samples, gain_, false);
    return result;
}

}  // namespace quelvo
