#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>

#include "platform/Executor.hpp"
#include "replays/ReplayCapture.hpp"
#include "replays/ReplayMovie.hpp"

namespace quelvo {

// The rolling replay buffer: every program frame is encoded all-intra (each picture a key frame,
// so a replay may start anywhere) on the capture queue into a ring of about eleven seconds; a
// capture cuts its window out of the ring and the export queue writes it as a replay movie. The
// caller's queue only tries one of three slots and never waits.
class ReplayBuffer final : public ReplayCapture {
  public:
    static constexpr const char* captureQueueLabel = "quelvo.replay.capture";
    static constexpr const char* exportQueueLabel = "quelvo.replay.export";

    // Frames taken and not yet encoded: a fourth is dropped.
    static constexpr std::ptrdiff_t slotCount = 3;
    static constexpr std::size_t maximumFrames = 360;
    static constexpr std::int64_t maximumSpanTicks = 330;
    static constexpr std::size_t maximumBytes = 32 * 1024 * 1024;
    static constexpr std::int64_t bitRate = 10'000'000;

    // On queues of its own.
    ReplayBuffer();
    ReplayBuffer(std::shared_ptr<Executor> captureQueue, std::shared_ptr<Executor> exportQueue,
                 ReplayMovie::Deadlines deadlines = {});
    ~ReplayBuffer() override;
    ReplayBuffer(const ReplayBuffer&) = delete;
    ReplayBuffer& operator=(const ReplayBuffer&) = delete;

    void setOnStatus(StatusCallback callback) override;
    void reset(bool enabled) override;
    void suspend() override;
    void append(FrameRef frame, std::int64_t tick) override;
    void capture(std::int64_t tick, const std::filesystem::path& folder,
                 ReplayOptions options) override;

  private:
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace quelvo
