#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "base/Uuid.hpp"
#include "replays/ClipPlayout.hpp"
#include "replays/HighlightPlayback.hpp"

namespace quelvo {

// Plays broadcast clips on two lanes: pictures (stills and videos, whose picture replaces the
// program's and whose sound goes with it) and sound (added to the program's). A clip is
// prepared off the media executor while the lane's current clip stays on air, and starts on the
// tick after it is ready. Every start and stop renews the lane's revision, so a preparation
// result that arrives after a stop, a restart or a time-out is dropped and its player stopped.
class ClipPlayer final : public ClipPlayout {
  public:
    using PlaybackFactory = std::function<std::shared_ptr<HighlightPlayback>()>;

    // A preparation may take this many ticks; at the next one it is abandoned.
    static constexpr std::int64_t preparationTicks = 300;
    static constexpr int slotCount = 4;

    ClipPlayer(std::weak_ptr<Executor> media, PlaybackFactory makePlayback);
    ~ClipPlayer() override;
    ClipPlayer(const ClipPlayer&) = delete;
    ClipPlayer& operator=(const ClipPlayer&) = delete;

    static Factory factory(PlaybackFactory makePlayback);

    void toggle(const BroadcastClip& clip, int slot) override;
    void stopVisual() override;
    void stopAudio() override;
    void clearIssue() override { status_.issue.reset(); }
    Rendered render(std::int64_t tick) override;
    ClipPlayoutStatus status() const override { return status_; }

  private:
    enum class LaneKind { visual, audio };

    struct Playing {
        int slot = 0;
        BroadcastClip clip;
        std::shared_ptr<HighlightPlayback> player;
        std::int64_t start = 0;
    };

    struct Lane {
        std::optional<Playing> playing;
        std::shared_ptr<HighlightPlayback> pending;
        Uuid revision = Uuid::random();
        std::optional<std::int64_t> loadingAt;
    };

    Lane& lane(LaneKind kind) { return kind == LaneKind::visual ? visual_ : audio_; }
    std::optional<int>& onAirSlot(LaneKind kind);
    std::optional<int>& preparingSlot(LaneKind kind);
    void start(LaneKind kind, const BroadcastClip& clip, int slot);
    void stop(LaneKind kind);
    void abandonPending(LaneKind kind);
    void completed(LaneKind kind, const Uuid& revision, std::shared_ptr<HighlightPlayback> player,
                   const BroadcastClip& clip, int slot, const std::exception_ptr& error);
    void timeOut(LaneKind kind, const char* message);
    double clipTime(const Playing& playing) const;

    std::weak_ptr<Executor> media_;
    PlaybackFactory makePlayback_;
    Lane visual_;
    Lane audio_;
    std::int64_t tick_ = 0;
    ClipPlayoutStatus status_;
    // Completions hold this weakly: a result for a player that is gone stops its player.
    std::shared_ptr<ClipPlayer*> self_ = std::make_shared<ClipPlayer*>(this);
};

}  // namespace quelvo
