#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>

#include "base/Uuid.hpp"
#include "games/PublishDestination.hpp"
#include "outputs/AudioEncoderSession.hpp"
#include "outputs/PrivateTransportLog.hpp"
#include "outputs/ProgramMailbox.hpp"
#include "outputs/ProgramPublishing.hpp"
#include "outputs/PublisherStatus.hpp"
#include "outputs/VideoEncoderSession.hpp"
#include "outputs/rtmp/RtmpClient.hpp"
#include "platform/Executor.hpp"
#include "platform/Task.hpp"
#include "relay/RelayContributionClient.hpp"

namespace quelvo {

// Sends the program as one live RTMP or RTMPS stream without ever holding up the engine: ticks
// arrive through a mailbox of 3, every network step runs in one run of its own on `executor`,
// and any failure tears the connection down and tries again 2 seconds later until stopped.
// A start while a run winds down after a stop is kept and runs once the old run has ended.
class ProgramPublisher final : public ProgramPublishing {
  public:
    using StatusCallback = std::function<void(const PublisherStatus&)>;
    using Resolver = std::function<void(RelayContributionClient::Completion)>;

    struct Dependencies {
        // Where the run goes; its clock times the status reports, the polls and the retries.
        Executor& executor;
        // Times the congestion policy.
        const MonotonicClock& healthClock;
        VideoEncoderFactory& videoEncoders;
        AudioEncoderFactory& audioEncoders;
        RtmpClientConfiguration client;
    };

    // Everything in `dependencies` outlives the publisher and its last run.
    explicit ProgramPublisher(Dependencies dependencies);
    ~ProgramPublisher() override;

    // Set once, before the first start; called from the run, never on the main thread.
    void setOnStatus(StatusCallback callback);

    // The engine's tick, from the media queue; never waits beyond the mailbox lock.
    void submit(ProgramPacket packet) override;
    // Publishes to `destination.server` under `destination.streamKey` on every attempt.
    void start(RelayContributionConnection destination);
    // The game's assigned destination.
    void start(const PublishDestination& destination);
    // Asks `relay` for a fresh grant on every attempt; `relay` outlives the run.
    void start(RelayContributionClient& relay, std::string code, Uuid sessionID,
               std::string inputID);
    void stop() override;
    // While a run takes ticks.
    bool active() const override;

    std::int64_t dropped() const;
    // The client's and encoders' private log.
    const PrivateTransportLog& transportLog() const;

    struct Core;

  private:
    std::shared_ptr<Core> core_;
};

}  // namespace quelvo
