#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "base/Uuid.hpp"
#include "engine/EngineContext.hpp"
#include "media/AudioLevel.hpp"
#include "replays/HighlightPlayback.hpp"
#include "replays/HighlightPlaylist.hpp"
#include "replays/HighlightShuffle.hpp"

namespace quelvo {

// Plays a highlight playlist on the waiting screen in shuffled order, skipping highlights that
// fail to prepare, time out or stall. Used only on the media executor; preparation results
// carry the revision they started with and are dropped when it changed.
class HighlightPlayer {
  public:
    using PlaybackFactory = std::function<std::shared_ptr<HighlightPlayback>()>;

    // A highlight may take this many ticks to become ready; one more and it is skipped.
    static constexpr std::int64_t preparationTicks = 300;
    static constexpr float minimumGain = -60;
    static constexpr float maximumGain = 6;

    static constexpr const char* failedMessage = "A highlight could not play and was skipped.";
    static constexpr const char* timedOutMessage = "A highlight timed out and was skipped.";
    static constexpr const char* stalledMessage = "A highlight stalled and was skipped.";
    static constexpr const char* exhaustedMessage =
        "Highlights unavailable — showing the break screen. Return to Camera when ready.";

    struct Step {
        FrameRef picture;
        std::vector<float> samples;  // one tick, after the highlight gain
        AudioLevel level;
    };

    HighlightPlayer(EngineContext context, PlaybackFactory makePlayback);

    // Puts the playlist on air and begins preparing its first highlight.
    void play(HighlightPlaylist playlist);
    // Stops playback and forgets the playlist and its failures.
    void stop();
    // Not finite counts as 0; clamped to -60...+6 dB.
    void setGain(float decibels);
    bool hasPlaylist() const { return playlist_.has_value(); }

    // The highlight picture and sound of tick `tick` while the waiting screen shows a playlist.
    Step step(std::int64_t tick);

  private:
    void next();
    void skip(const char* message);
    void ready(const Uuid& revision, const std::shared_ptr<HighlightPlayback>& player,
               const std::exception_ptr& error, double duration, const std::string& title,
               int index);

    EngineContext context_;
    PlaybackFactory makePlayback_;

    std::optional<HighlightPlaylist> playlist_;
    std::shared_ptr<HighlightPlayback> playback_;
    HighlightShuffle shuffle_;
    std::optional<std::int64_t> start_;
    std::optional<std::int64_t> loadingAt_;
    double duration_ = 0;
    Uuid revision_ = Uuid::random();
    std::set<int> failed_;
    std::optional<int> index_;
    float gain_ = 0;
};

}  // namespace quelvo
