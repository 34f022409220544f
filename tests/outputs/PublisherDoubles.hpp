#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "media/ProgramFrame.hpp"
#include "outputs/ProgramPublisher.hpp"
#include "relay/RelayPublishTargets.hpp"

namespace quelvo {

// Every status the publisher reported, in order, from whichever thread.
class StatusLog {
  public:
    ProgramPublisher::StatusCallback callback();
    std::vector<PublisherStatus> all() const;
    // Waits (bounded, real time) until a report after the first `from` satisfies `wanted`.
    std::optional<PublisherStatus> waitFor(
        const std::function<bool(const PublisherStatus&)>& wanted,
        std::chrono::milliseconds timeout, std::size_t from = 0) const;
    // The reports after the first `from`.
    std::vector<PublisherStatus> since(std::size_t from) const;
    std::size_t size() const;

  private:
    mutable std::mutex lock_;
    mutable std::condition_variable arrived_;
    std::vector<PublisherStatus> statuses_;
};

// The relay's grant service as a test scripts it: each call takes the next answer (the last one
// repeats) and is counted.
class RelayDouble final : public RelayContributionClient {
  public:
    explicit RelayDouble(std::vector<Outcome<RelayContributionConnection>> answers)
        : answers_(std::move(answers)) {}
    void nextConnection(const std::string& code, const Uuid& sessionID, const std::string& inputID,
                        Completion completion) override;
    int calls() const;
    std::string lastCode() const;

    static Outcome<RelayContributionConnection> failing(RelayContributionError error);

  private:
    mutable std::mutex lock_;
    std::vector<Outcome<RelayContributionConnection>> answers_;
    int calls_ = 0;
    std::string lastCode_;
};

// Why each failed attempt of the publisher failed, a line each, as its transport log says.
std::string failedAttempts(const ProgramPublisher& publisher);

// Submits a tick every 1/30 s of real time, as the engine does, until destroyed; like the
// engine's media queue it runs ahead of ordinary work, and catches up on ticks it was late for.
// `skipAt` makes the tick numbers jump by 5 once, after that many ticks. With `converted` every
// tick carries the frame's conversion, as when the engine converted it for another encoder too.
class TickFeeder {
  public:
    TickFeeder(ProgramPublisher& publisher, std::int64_t firstTick, int skipAt = -1,
               bool converted = false);
    ~TickFeeder();

    const I420FrameRef& conversion() const { return i420_; }

  private:
    ProgramPublisher& publisher_;
    FrameRef frame_;
    I420FrameRef i420_;
    std::jthread thread_;
};

}  // namespace quelvo
