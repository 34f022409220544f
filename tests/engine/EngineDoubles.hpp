#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/MediaCapture.hpp"
#include "engine/ProgramComposer.hpp"
#include "engine/ProgramPublishing.hpp"
#include "engine/ProgramRecording.hpp"
#include "media/FramePool.hpp"
#include "platform/ManualExecutor.hpp"
#include "replays/ReplayCapture.hpp"

namespace quelvo {

// Host time for the engine: the executor's virtual time plus a jump the test adds, so that a
// timer event can wake up to find the host clock far ahead (a stalled or suspended process).
class JumpingClock final : public MonotonicClock {
  public:
    explicit JumpingClock(const ManualExecutor& executor) : executor_(executor) {}
    Nanoseconds now() const override { return executor_.now() + jump_; }
    void jump(Nanoseconds by) { jump_ += by; }

  private:
    const ManualExecutor& executor_;
    Nanoseconds jump_{0};
};

// A capture slot the test drives: it records selections and delivers callbacks on demand.
class FakeCapture final : public MediaCapture {
  public:
    struct Selection {
        std::string video, audio;
        VideoInputMode mode;
        bool forceVideo;
    };
    struct Log {
        std::vector<std::string> events;  // "select <slot>", "stop <slot>" in call order
    };

    FakeCapture(Executor& media, std::string name, std::shared_ptr<Log> log)
        : media_(media), name_(std::move(name)), log_(std::move(log)) {}

    void setCallbacks(Callbacks callbacks) override { callbacks_ = std::move(callbacks); }
    void select(const std::string& video, const std::string& audio, VideoInputMode mode,
                bool forceVideo) override;
    void stop(std::function<void()> completion) override;

    // Answers the oldest stop the engine is waiting for, on the media executor.
    void completeStop();

    Callbacks callbacks_;
    std::vector<Selection> selections;
    std::deque<std::function<void()>> pendingStops;
    bool completeStopAtOnce = true;

  private:
    Executor& media_;
    std::string name_;
    std::shared_ptr<Log> log_;
};

class FakeReplayCapture final : public ReplayCapture {
  public:
    void setOnStatus(StatusCallback callback) override { onStatus = std::move(callback); }
    void reset(bool enabled) override { resets.push_back(enabled); }
    void suspend() override { ++suspends; }
    void append(FrameRef, std::int64_t tick) override { appended.push_back(tick); }
    void capture(std::int64_t, const std::filesystem::path&, ReplayOptions) override {}

    StatusCallback onStatus;
    std::vector<bool> resets;
    int suspends = 0;
    std::vector<std::int64_t> appended;
};

class FakePublisher final : public ProgramPublishing {
  public:
    void stop() override {
        ++stops;
        stopThread = std::this_thread::get_id();
    }
    void submit(ProgramPacket packet) override { packets.push_back(std::move(packet)); }

    int stops = 0;
    std::thread::id stopThread;
    std::vector<ProgramPacket> packets;
};

// Hands out small pool frames; throws the given message on the chosen ticks.
class FakeComposer final : public ProgramComposer {
  public:
    struct Call {
        FrameRef camera;
        std::int64_t tick;
        bool testPattern;
    };

    FrameRef compose(const FrameRef& camera, std::int64_t tick, bool testPattern) override;

    std::vector<Call> calls;
    std::set<std::int64_t> failingTicks;
    FramePool pool{16, 16};
};

class FakeRecording final : public ProgramRecording {
  public:
    void finish(const std::optional<std::string>& error,
                std::function<void()> completion) override {
        errors.push_back(error);
        if (completion) completion();
    }

    std::vector<std::optional<std::string>> errors;
};

}  // namespace quelvo
