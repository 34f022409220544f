#include "outputs/ProgramPublisher.hpp"

#include <exception>
#include <utility>

#include "base/QuelvoError.hpp"
#include "media/QuelvoFormat.hpp"
#include "outputs/FfmpegLogRoute.hpp"
#include "outputs/MonitorStrategy.hpp"
#include "outputs/NetworkHealth.hpp"
#include "outputs/PublishCongestionPolicy.hpp"
#include "outputs/PublishStream.hpp"

namespace quelvo {
namespace {

using namespace std::chrono_literals;

constexpr Nanoseconds retryDelay = 2s;
constexpr Nanoseconds pollInterval = 5ms;
constexpr Nanoseconds reportInterval = 500ms;
constexpr std::int64_t sendingAfterTicks = 31;
// The first tick of every connection is stamped one second.
constexpr std::int64_t firstPresentationTick = 30;

bool isApprovalRequired(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const RelayContributionFailure& failure) {
        return failure.code() == RelayContributionError::approvalRequired;
    } catch (...) {
        return false;
    }
}

// A tick the client cannot be given: no picture of the program's size, or not one tick of audio.
void checkPacket(const ProgramPacket& packet) {
    if (!packet.video || packet.video->width() != QuelvoFormat::width ||
        packet.video->height() != QuelvoFormat::height ||
        std::int64_t(packet.samples.size()) != QuelvoFormat::samplesPerTick) {
        throw QuelvoError("Could not encode program video.");
    }
}

}  // namespace

struct ProgramPublisher::Core : std::enable_shared_from_this<Core> {
    explicit Core(Dependencies dependencies) : dependencies(std::move(dependencies)) {}

    // One connection attempt's parts and counters.
    struct Attempt {
        std::shared_ptr<RtmpClient> client;
        std::shared_ptr<NetworkHealth> health;
        std::shared_ptr<PublishStream> stream;
        std::string reason = "transport_interrupted";
        std::optional<Nanoseconds> lastReport;
        std::optional<std::int64_t> firstTick;
        std::int64_t sent = 0;
    };

    Dependencies dependencies;
    std::shared_ptr<PrivateTransportLog> log = std::make_shared<PrivateTransportLog>();
    FfmpegLogRoute ffmpegLog{*log};
    ProgramMailbox mailbox;

    std::mutex lock;  // guards what follows
    bool running = false;
    std::stop_source stopSource;
    std::shared_ptr<RtmpClient> connection;
    std::optional<Resolver> pendingStart;
    StatusCallback onStatus;

    void report(const PublisherStatus& status) {
        StatusCallback callback;
        {
            std::lock_guard guard(lock);
            callback = onStatus;
        }
        if (callback) callback(status);
    }

    void startConnection(Resolver resolver) {
        std::stop_token token;
        {
            std::lock_guard guard(lock);
            if (running) {
                // A run that is winding down after a stop hands over to the latest start.
                if (stopSource.stop_requested()) pendingStart = std::move(resolver);
                return;
            }
            running = true;
            stopSource = std::stop_source();
            token = stopSource.get_token();
        }
        auto self = shared_from_this();
        spawn(
            dependencies.executor, run(self, std::move(resolver), token),
            [self](Outcome<bool> denied) { self->runEnded(denied.ok() && denied.value()); }, token);
    }

    void stop() {
        std::shared_ptr<RtmpClient> current;
        {
            std::lock_guard guard(lock);
            pendingStart.reset();
            if (running) stopSource.request_stop();
            current = connection;
        }
        mailbox.disable();
        if (current) current->close();
    }

    void runEnded(bool denied) {
        std::optional<Resolver> next;
        {
            std::lock_guard guard(lock);
            running = false;
            connection.reset();
            next = std::exchange(pendingStart, std::nullopt);
        }
        PublisherStatus idle;
        if (denied) idle.message = PublisherStatus::relayDeniedMessage;
        report(idle);
        if (next) startConnection(std::move(*next));
    }

    Nanoseconds now() const { return dependencies.executor.clock().now(); }

    // True when the run ended on the relay's refusal of this device.
    static Task<bool> run(std::shared_ptr<Core> self, Resolver resolver, std::stop_token stop) {
        PublisherStatus status;
        bool denied = false;
        while (!stop.stop_requested()) {
            status.state = status.attempts == 0 ? "connecting" : "reconnecting";
            status.message = PublisherStatus::connectingMessage;
            status.attempts += 1;
            status.kbps = 0;
            status.queueBytes = 0;
            self->report(status);

            Attempt attempt;
            attempt.client = std::make_shared<RtmpClient>(self->dependencies.client, self->log);
            {
                std::lock_guard guard(self->lock);
                self->connection = attempt.client;
            }
            attempt.health = std::make_shared<NetworkHealth>(self->dependencies.healthClock,
                                                             status.targetVideoBitrate);
            std::exception_ptr failure;
            try {
                co_await self->connectAndSend(resolver, attempt, status, stop);
            } catch (...) {
                failure = std::current_exception();
            }
            if (failure && !stop.stop_requested()) {
                if (isApprovalRequired(failure)) {
                    denied = true;
                } else {
                    status.state = "reconnecting";
                    status.message = PublisherStatus::interruptedMessage;
                    status.lastReconnectReason = attempt.reason;
                    self->report(status);
                }
            }
            self->mailbox.disable();
            attempt.stream.reset();
            attempt.client->close();
            if (denied || stop.stop_requested()) break;
            try {
                co_await sleepFor(retryDelay);
            } catch (...) {
                break;  // stopped during the wait
            }
        }
        co_return denied;
    }

    Task<void> connectAndSend(const Resolver& resolver, Attempt& attempt, PublisherStatus& status,
                              const std::stop_token& stop) {
        RtmpClient& client = *attempt.client;
        const RelayContributionConnection target =
            co_await completionOf<RelayContributionConnection>(
                [&](RelayContributionClient::Completion done) { resolver(std::move(done)); });
        if (stop.stop_requested()) throw TaskCancelled();

        attempt.stream = std::make_shared<PublishStream>(attempt.client, dependencies.videoEncoders,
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
        std::weak_ptr<PublishStream> stream = attempt.stream;
        client.setMonitor([strategy, stream](MonitorEvent event, const NetworkMeasurement& sample) {
            if (auto alive = stream.lock()) strategy.adjustBitrate(event, sample, *alive);
        });

        co_await completionOf<void>(
            [&](Completion<void> done) { client.connect(target.server, std::move(done)); });
        const RtmpStreamMetadata metadata{int(QuelvoFormat::width), int(QuelvoFormat::height),
                                          double(QuelvoFormat::fps), status.targetVideoBitrate,
                                          PublishCongestionPolicy::audioBitrate};
        co_await completionOf<void>([&](Completion<void> done) {
            client.publish(target.streamKey, metadata, std::move(done));
        });
        if (stop.stop_requested()) throw TaskCancelled();

        attempt.health->restart();
        mailbox.enable();
        status.state = "priming";
        status.message = PublisherStatus::primingMessage;
        report(status);

        while (!stop.stop_requested()) {
            if (!client.connected()) {
                attempt.reason = "transport_disconnected";
                throw QuelvoError("Disconnected");
            }
            ProgramMailbox::Taken taken = mailbox.take();
            if (taken.overflow ||
                attempt.stream->pendingTicks() > PublishStream::encodeBacklogLimit) {
                attempt.reason = "encoder_backlog";
                throw QuelvoError("Network congestion");
            }
            const NetworkHealth::Snapshot snapshot = attempt.health->snapshot();
            status.targetVideoBitrate = snapshot.bitrate;
            if (snapshot.reason) {
                attempt.reason = *snapshot.reason;
                throw QuelvoError("Network congestion");
            }
            if (!taken.packet) {
                co_await sleepFor(pollInterval);
                reportIfDue(attempt, status, snapshot);
                continue;
            }
            checkPacket(*taken.packet);
            if (!attempt.firstTick) attempt.firstTick = taken.packet->tick;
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
        if (attempt.lastReport && time - *attempt.lastReport <= reportInterval) return;
        status.skippedFrames = mailbox.dropped();
        status.kbps = snapshot.kbps;
        status.queueBytes = snapshot.queue;
        if (attempt.sent >= sendingAfterTicks && status.kbps >= 1) {
            status.state = "sending";
            status.message = snapshot.bitrate < PublishCongestionPolicy::maximumVideoBitrate
                                 ? PublisherStatus::reducedMessage
                                 : PublisherStatus::sendingMessage;
        }
        report(status);
        attempt.lastReport = time;
    }
};

ProgramPublisher::ProgramPublisher(Dependencies dependencies)
    : core_(std::make_shared<Core>(std::move(dependencies))) {}

ProgramPublisher::~ProgramPublisher() {
    setOnStatus(nullptr);
    core_->stop();
}

void ProgramPublisher::setOnStatus(StatusCallback callback) {
    std::lock_guard guard(core_->lock);
    core_->onStatus = std::move(callback);
}

void ProgramPublisher::submit(ProgramPacket packet) {
    core_->mailbox.submit(std::move(packet));
}

void ProgramPublisher::start(const PublishDestination& destination) {
    start(RelayContributionConnection{destination.server(), destination.streamKey()});
}

void ProgramPublisher::start(RelayContributionConnection destination) {
    core_->startConnection([destination](RelayContributionClient::Completion done) {
        done(Outcome<RelayContributionConnection>(destination));
    });
}

void ProgramPublisher::start(RelayContributionClient& relay, std::string code, Uuid sessionID,
                             std::string inputID) {
    core_->startConnection(
        [&relay, code, sessionID, inputID](RelayContributionClient::Completion done) {
            relay.nextConnection(code, sessionID, inputID, std::move(done));
        });
}

void ProgramPublisher::stop() {
    core_->stop();
}

bool ProgramPublisher::active() const {
    return core_->mailbox.enabled();
}

std::int64_t ProgramPublisher::dropped() const {
    return core_->mailbox.dropped();
}

const PrivateTransportLog& ProgramPublisher::transportLog() const {
    return *core_->log;
}

}  // namespace quelvo
