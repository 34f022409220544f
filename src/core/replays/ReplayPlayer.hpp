#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>

#include "platform/Executor.hpp"
#include "replays/ReplayPlayback.hpp"

namespace quelvo {

// Plays one replay movie or still once. Pictures are decoded a few ahead on the player's own
// queue and answered per tick without waiting: the latest one due, if it is at most 50 ms early
// and less than half a second late. Decoding resumes only when a tick asks, one pass at a time.
class ReplayPlayer final : public ReplayPlayback {
  public:
    static constexpr const char* queueLabel = "quelvo.replay.playback";
    static constexpr std::size_t framesAhead = 12;
    static constexpr double earliness = 0.05;
    static constexpr double lateness = 0.5;

    // On a queue of its own.
    ReplayPlayer();
    explicit ReplayPlayer(std::shared_ptr<Executor> queue);
    ~ReplayPlayer() override;
    ReplayPlayer(const ReplayPlayer&) = delete;
    ReplayPlayer& operator=(const ReplayPlayer&) = delete;

    // `completion` is called on the player's queue.
    void prepare(const std::filesystem::path& file, bool still, Completion completion) override;
    FrameRef frame(double seconds) override;
    void stop() override;

    // Pictures decoded and not yet passed.
    std::size_t heldFrames() const;

  private:
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace quelvo
