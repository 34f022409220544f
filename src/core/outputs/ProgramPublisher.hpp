#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>

#include "outputs/AudioEncoderSession.hpp"
#include "outputs/PrivateTransportLog.hpp"
#include "outputs/ProgramMailbox.hpp"
#include "outputs/ProgramPublishing.hpp"
#include "outputs/PublishTarget.hpp"
#include "outputs/PublisherControl.hpp"
#include "outputs/PublisherStatus.hpp"
#include "outputs/VideoEncoderSession.hpp"
#include "outputs/rtmp/RtmpClient.hpp"
#include "platform/Executor.hpp"
#include "platform/Task.hpp"

namespace quelvo {

// Sends the program as one live RTMP or RTMPS stream without ever holding up the engine: ticks
// arrive through a mailbox of 3, every network step runs in one run of its own on `executor`,
// and any failure tears the connection down and tries again until stopped: 2 seconds later,
// then after waits that double up to 5 seconds while attempts keep failing.
// A stop, and an attempt that ends while still connected, first send what the encoders hold
// and what waits in the client's queue (for at most the client's drain timeout). A start while
// a run winds down after a stop is kept and runs once the old run has ended.
class ProgramPublisher final : public ProgramPublishing, public PublisherControl {
  public:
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

    // Called from the run, never on the main thread, one report at a time. Returns once a
    // report in progress on another thread has ended, so a callback cleared here is never
    // called again.
    void setOnStatus(StatusCallback callback) override;

    // The engine's tick, from the media queue; never waits beyond the mailbox lock.
    void submit(ProgramPacket packet) override;
    void start(PublishTarget target) override;
    void start(PublishTargetSource targets) override;
    void stop() override;
    // While a run takes ticks.
    bool active() const override;

    std::int64_t dropped() const;
    // The client's and encoders' private log.
    const PrivateTransportLog& transportLog() const;

    struct State;

  private:
    std::shared_ptr<State> state_;
};

}  // namespace quelvo
