/*
 * Runs one publishing session at a time: a coroutine connects, publishes, sends ticks from the
 * mailbox to the encoders, and starts over after a failure until it is stopped or refused.
 * Anything that ends an attempt is thrown out of `connectAndSend`, and `run` decides whether to
 * try again. The public class only forwards to a shared state, which the coroutine keeps alive
 * until it has wound down. A stop is a request: the idle report comes once the last stream has
 * finished.
 */
#include "outputs/ProgramPublisher.hpp"

#include <fmt/format.h>

#include <exception>
#include <utility>

#include "base/CodedError.hpp"
#include "base/QuelvoError.hpp"
#include "media/QuelvoFormat.hpp"
#include "outputs/FfmpegLogRoute.hpp"
#include "outputs/MonitorStrategy.hpp"
#include "outputs/NetworkHealth.hpp"
#include "outputs/PublishCongestionPolicy.hpp"
#include "outputs/PublishStream.hpp"
#include "platform/RetryBackoff.hpp"

namespace quelvo {
namespace {

using namespace std::chrono_literals;

// Attempts that keep failing wait longer each time, so that an ingest still holding the last
// session is not asked every two seconds; once published, the next failure waits 2 s again.
constexpr Nanoseconds firstRetryDelay = 2s;
constexpr Nanoseconds longestRetryDelay = 5s;
constexpr Nanoseconds reportInterval = 500ms;
// One more than the 30 ticks that make up a second, counted anew for each attempt.
constexpr std::int64_t sendingAfterTicks = 31;
// The first tick of every connection is stamped one second.
constexpr std::int64_t firstPresentationTick = 30;

// A tick the client cannot be given: no picture of the program's size, or not one tick of audio.
void checkPacket(const ProgramPacket& packet) {
    if (!packet.video || packet.video->width() != QuelvoFormat::width ||
        packet.video->height() != QuelvoFormat::height ||
        std::int64_t(packet.samples.size()) != QuelvoFormat::samplesPerTick) {
        // Thrown inside the send loop, this ends the attempt like any other failure, and the run
        // connects again.
        throw QuelvoError("Could not encode program video.");
    }
}

}  // namespace

struct ProgramPublisher::State : std::enable_shared_from_this<State> {
    explicit State(Dependencies dependencies) : dependencies(std::move(dependencies)) {}

    // One connection attempt's parts and counters.
    struct Attempt {
        std::shared_ptr<NetworkHealth> health;
        std::shared_ptr<PublishStream> stream;
        // Stands for every failure that sets no reason of its own, such as a refused connect.
        std::string reason = "transport_interrupted";
        std::optional<Nanoseconds> lastReport;
        std::optional<std::int64_t> firstTick;
        // Counts this attempt only, while `status.frames` goes on through the whole run.
        std::int64_t sent = 0;
        bool published = false;
    };

    // How a run ended: on the relay's refusal, and the stream a stop left to finish.
    struct RunEnd {
        bool denied = false;
        std::shared_ptr<PublishStream> unfinished;
    };

    Dependencies dependencies;
    std::shared_ptr<PrivateTransportLog> log = std::make_shared<PrivateTransportLog>();
    // Built from `*log`, so it must stay declared after `log`.
    FfmpegLogRoute ffmpegLog{*log};
    ProgramMailbox mailbox;

    std::mutex lock;  // guards what follows
    bool running = false;
    std::stop_source stopSource;
    // Set only while a stopped run winds down; a later start replaces it and a stop clears it.
    std::optional<PublishTargetSource> pendingStart;

    // Held through every report, so that clearing the callback waits for one in progress; the
    // callback may itself set it again.
    std::recursive_mutex reportLock;
    StatusCallback onStatus;

    void report(const PublisherStatus& status) {
        std::lock_guard guard(reportLock);
        if (onStatus) onStatus(status);
    }

    void setOnStatus(StatusCallback callback) {
        std::lock_guard guard(reportLock);
        onStatus = std::move(callback);
    }

    void startConnection(PublishTargetSource targets) {
        std::stop_token token;
        {
            std::lock_guard guard(lock);
            // A start during a run that nobody has stopped is ignored.
            if (running) {
                // A run that is winding down after a stop hands over to the latest start.
                if (stopSource.stop_requested()) pendingStart = std::move(targets);
                return;
            }
            running = true;
            // A stop source cannot be taken back once asked to stop, so every run gets a new one.
            stopSource = std::stop_source();
            token = stopSource.get_token();
        }
        auto self = shared_from_this();
        spawn(
            dependencies.executor, run(self, std::move(targets), token),
            [self](Outcome<RunEnd> end) {
                if (!end.ok()) return self->runEnded(false);
                RunEnd ended = std::move(end).value();
                if (!ended.unfinished) return self->runEnded(ended.denied);
                // `running` stays true until the stream has finished, so a start that comes
                // meanwhile waits in `pendingStart` instead of opening a second connection beside
                // it.
                ended.unfinished->finish([self] { self->runEnded(false); });
            },
            token);
    }

    void stop() {
        {
            std::lock_guard guard(lock);
            pendingStart.reset();
            // Must come before the mailbox is disabled: disabling wakes the sleeping run, which
            // then has to find the stop already requested in order to leave its loop.
            if (running) stopSource.request_stop();
        }
        mailbox.disable();
    }

    // The lock is let go before the report, since the callback may call `start` or `stop`, which
    // take it.
    void runEnded(bool denied) {
        std::optional<PublishTargetSource> next;
        {
            std::lock_guard guard(lock);
            running = false;
            next = std::exchange(pendingStart, std::nullopt);
        }
        PublisherStatus idle;
        if (denied) idle.message = PublisherStatus::relayDeniedMessage;
        report(idle);
        if (next) startConnection(std::move(*next));
    }

    Nanoseconds now() const { return dependencies.executor.clock().now(); }

    // One client for the whole run, connected again for every attempt.
    static Task<RunEnd> run(std::shared_ptr<State> self, PublishTargetSource targets,
                            std::stop_token stop) {
        // `self` and `targets` are held by value in the coroutine, so both last as long as the
        // run, even when the publisher is destroyed first.
        const auto client = std::make_shared<RtmpClient>(self->dependencies.client, self->log);
        PublisherStatus status;
        RunEnd end;
        RetryBackoff retries(firstRetryDelay, longestRetryDelay);
        while (!stop.stop_requested()) {
            status.state = status.attempts == 0 ? "connecting" : "reconnecting";
            status.message = PublisherStatus::connectingMessage;
            status.attempts += 1;
            status.kbps = 0;
            status.queueBytes = 0;
            self->report(status);

            Attempt attempt;
            // Every attempt gets a new health, so old timers and a failed encoder update are
            // forgotten. The rate is not: if the last attempt was cut to 2,000,000, this one
            // starts there.
            attempt.health = std::make_shared<NetworkHealth>(self->dependencies.healthClock,
                                                             status.targetVideoBitrate);
            // Kept for later because a coroutine cannot await inside a catch block, and the stream
            // still has to be finished after a failure.
            std::exception_ptr failure;
            try {
                co_await self->connectAndSend(targets, client, attempt, status, stop);
            } catch (...) {
                failure = std::current_exception();
            }
            // Errors that arrive after a stop, `TaskCancelled` among them, are neither logged nor
            // reported.
            if (failure && !stop.stop_requested()) {
                status.lastFailure = messageOf(failure, "The attempt failed.");
                self->log->write(TransportLogLevel::warning,
                                 fmt::format("Attempt {} failed ({}): {}", status.attempts,
                                             attempt.reason, status.lastFailure));
                // A refusal ends the run without a reconnect report; the operator hears of it in
                // the idle report from `runEnded`.
                if (codeOf<PublishTargetError>(failure) == PublishTargetError::accessDenied) {
                    end.denied = true;
                } else {
                    status.state = "reconnecting";
                    status.message = codeOf<RtmpError>(failure) == RtmpError::nameInUse
                                         ? PublisherStatus::destinationHoldsStreamMessage
                                         : PublisherStatus::interruptedMessage;
                    status.lastReconnectReason = attempt.reason;
                    self->report(status);
                }
            }
            // Between attempts nobody takes packets. Disabled, the mailbox discards them uncounted
            // instead of overflowing.
            self->mailbox.disable();
            if (stop.stop_requested()) {
                // The stream is not finished here but handed to the completion handler in
                // `startConnection`. When the stop came before a stream was made, closing the
                // client is all that is left.
                end.unfinished = std::move(attempt.stream);
                if (!end.unfinished) client->close();
                break;
            }
            try {
                co_await finish(std::move(attempt.stream), *client);
                // Checked after the finish, so that a refused attempt is closed in order too.
                if (end.denied) break;
                if (attempt.published) retries.reset();
                co_await sleepFor(retries.next());
            } catch (...) {
                break;  // stopped while the attempt ended or during the wait
            }
        }
        co_return end;
    }

    // Takes the stream by value, so that it lives until its finish has called back.
    static Task<void> finish(std::shared_ptr<PublishStream> stream, RtmpClient& client) {
        if (!stream) {
            client.close();
            co_return;
        }
        co_await completionOf<void>([&](Completion<void> done) {
            stream->finish([done = std::move(done)] { done(Outcome<void>()); });
        });
    }

    Task<void> connectAndSend(const PublishTargetSource& targets,
                              const std::shared_ptr<RtmpClient>& connection, Attempt& attempt,
                              PublisherStatus& status, const std::stop_token& stop) {
        RtmpClient& client = *connection;
        // Asked again for every attempt, so a source can answer a reconnect with a new target.
        const PublishTarget target = co_await completionOf<PublishTarget>(
            [&](std::function<void(Outcome<PublishTarget>)> done) { targets(std::move(done)); });
        if (stop.stop_requested()) throw TaskCancelled();

        // Stored in the attempt before anything connects, so that `run` can finish it even when
        // connecting or publishing throws.
        attempt.stream = std::make_shared<PublishStream>(connection, dependencies.videoEncoders,
                                                         dependencies.audioEncoders, *log);
        VideoEncoderSettings video = attempt.stream->videoSettings();
        video.videoSize = {double(QuelvoFormat::width), double(QuelvoFormat::height)};
        video.bitRate = status.targetVideoBitrate;
        video.maxKeyFrameIntervalDuration = 2;
        video.allowFrameReordering = false;
        video.expectedFrameRate = double(QuelvoFormat::fps);
        attempt.stream->setVideoSettings(video);
        AudioEncoderSettings audio = attempt.stream->audioSettings();
        audio.bitRate = PublishCongestionPolicy::audioBitrate;
        attempt.stream->setAudioSettings(audio);

        const MonitorStrategy strategy{PublishCongestionPolicy::maximumVideoBitrate,
                                       PublishCongestionPolicy::audioBitrate, attempt.health};
        // The client outlives the attempt and keeps this monitor until the next one is set. A weak
        // reference keeps the monitor from holding an old stream alive.
        std::weak_ptr<PublishStream> stream = attempt.stream;
        client.setMonitor([strategy, stream](MonitorEvent event, const NetworkMeasurement& sample) {
            if (auto alive = stream.lock()) strategy.adjustBitrate(event, sample, *alive);
        });

        co_await completionOf<void>(
            [&](Completion<void> done) { client.connect(target.server, std::move(done)); });
        const RtmpStreamMetadata metadata{int(QuelvoFormat::width), int(QuelvoFormat::height),
                                          double(QuelvoFormat::fps), status.targetVideoBitrate,
                                          PublishCongestionPolicy::audioBitrate};
        co_await completionOf<void>(
            [&](Completion<void> done) { client.publish(target.key, metadata, std::move(done)); });
        if (stop.stop_requested()) throw TaskCancelled();

        attempt.published = true;
        // The policy's clocks have run since the health was made. Without this, a connect that
        // took 9 seconds would count as no progress for more than 8 and end the attempt at once.
        attempt.health->restart();
        // Enabled only now, so that the first tick taken is a current one and not one from before
        // the connection stood.
        mailbox.enable();
        status.state = "priming";
        status.message = PublisherStatus::primingMessage;
        report(status);

        while (!stop.stop_requested()) {
            // Looked at on every turn, and a turn follows a packet or a disabled mailbox.
            if (!client.connected()) {
                attempt.reason = "transport_disconnected";
                throw QuelvoError("Disconnected");
            }
            ProgramMailbox::Taken taken = mailbox.take();
            // Both mean that ticks come faster than they are encoded. After an overflow the packet
            // just taken is given up with the attempt.
            if (taken.overflow ||
                attempt.stream->pendingTicks() > PublishStream::encodeBacklogLimit) {
                attempt.reason = "encoder_backlog";
                throw QuelvoError("Network congestion");
            }
            const NetworkHealth::Snapshot snapshot = attempt.health->snapshot();
            // Copied before the reason is checked, so that the next attempt starts from the latest
            // rate even if this one ends here.
            status.targetVideoBitrate = snapshot.bitrate;
            if (snapshot.reason) {
                attempt.reason = *snapshot.reason;
                throw QuelvoError("Network congestion");
            }
            if (!taken.packet) {
                reportIfDue(attempt, status, snapshot);
                co_await completionOf<void>([&](Completion<void> done) {
                    mailbox.whenReady([done = std::move(done)] { done(Outcome<void>()); });
                });
                // Back to the top rather than straight to a packet: a disabled mailbox wakes the
                // run as well, with nothing to take.
                continue;
            }
            checkPacket(*taken.packet);
            if (!attempt.firstTick) attempt.firstTick = taken.packet->tick;
            // If the first tick is 9000 it is stamped 30, and tick 9004 is stamped 34, so ticks
            // that were skipped leave a gap and later pictures keep their time.
            const std::int64_t presentation =
                taken.packet->tick - *attempt.firstTick + firstPresentationTick;
            attempt.stream->append(std::move(*taken.packet), presentation);
            status.frames += 1;
            attempt.sent += 1;
            reportIfDue(attempt, status, snapshot);
        }
    }

    void reportIfDue(Attempt& attempt, PublisherStatus& status,
                     const NetworkHealth::Snapshot& snapshot) {
        const Nanoseconds time = now();
        // The first call of an attempt always reports; after that more than 500 ms must have
        // passed.
        if (attempt.lastReport && time - *attempt.lastReport <= reportInterval) return;
        status.skippedFrames = mailbox.dropped();
        status.kbps = snapshot.kbps;
        status.queueBytes = snapshot.queue;
        // Both are needed: 31 ticks with nothing measured as sent still count as priming. Once
        // set, "sending" stays for the rest of the attempt.
        if (attempt.sent >= sendingAfterTicks && status.kbps >= 1) status.state = "sending";
        // Also in a report whose interval measured nothing: the message never names a rate that
        // is no longer the one asked for.
        if (status.state == "sending") {
            status.message = snapshot.bitrate < PublishCongestionPolicy::maximumVideoBitrate
                                 ? PublisherStatus::reducedMessage
                                 : PublisherStatus::sendingMessage;
        }
        report(status);
        attempt.lastReport = time;
    }
};

ProgramPublisher::ProgramPublisher(Dependencies dependencies)
    : state_(std::make_shared<State>(std::move(dependencies))) {}

ProgramPublisher::~ProgramPublisher() {
    // The callback goes first, which waits for a report in progress on another thread, so none
    // reaches the owner afterwards. The run itself is not waited for.
    setOnStatus(nullptr);
    state_->stop();
}

void ProgramPublisher::setOnStatus(StatusCallback callback) {
    state_->setOnStatus(std::move(callback));
}

void ProgramPublisher::submit(ProgramPacket packet) {
    state_->mailbox.submit(std::move(packet));
}

void ProgramPublisher::start(PublishTarget target) {
    // Holds its own copy of the target and gives the same one to every attempt.
    start([target](std::function<void(Outcome<PublishTarget>)> done) {
        done(Outcome<PublishTarget>(target));
    });
}

void ProgramPublisher::start(PublishTargetSource targets) {
    state_->startConnection(std::move(targets));
}

void ProgramPublisher::stop() {
    state_->stop();
}

// True only while ticks are accepted, from a successful publish to the end of that attempt or a
// stop; it is false while connecting or waiting to retry.
bool ProgramPublisher::active() const {
    return state_->mailbox.enabled();
}

std::int64_t ProgramPublisher::dropped() const {
    return state_->mailbox.dropped();
}

const PrivateTransportLog& ProgramPublisher::transportLog() const {
    return *state_->log;
}

}  // namespace quelvo
