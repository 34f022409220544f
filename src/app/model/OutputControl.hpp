#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>

#include <sigc++/sigc++.h>

#include "base/Uuid.hpp"
#include "model/OperatorNotices.hpp"
#include "model/Published.hpp"
#include "outputs/PublisherStatus.hpp"
#include "platform/Clock.hpp"
#include "platform/Task.hpp"

namespace quelvo {

// Only references and signatures name these, so that the views reading the output's state pay
// for this header alone.
class AdHocBroadcast;
class BroadcastState;
class ContentControls;
class EngineControl;
class Executor;
class LiveScoreLoop;
class PreflightChecks;
class ProgramControl;
class PublishDestination;
class PublisherControl;
class RecordingStorageState;
class WindowRequests;
class YouTubeControl;
struct GameSession;
struct RelayResolvedSession;

// Turns a checked broadcast into a live one and back: the send (assignment again, the YouTube
// event, the archive first, then the publisher), stopping or pausing the output and the
// operator's manual ending, and what the output of the loaded broadcast is doing. A start that
// finds its start token renewed (stop, cleanup, a load) ends without publishing.
class OutputControl {
  public:
    // How long a start waits for the program to report the recording it asked for.
    static constexpr Nanoseconds archiveDeadline = std::chrono::seconds(2);

    // What a start path runs under: the token it started with and its cancellation.
    struct StartTicket {
        Uuid token;
        std::stop_token stop;
    };
    // The start bodies of the other paths; unset where their clients are missing, and then
    // those paths do nothing.
    using AdHocStart = std::function<Task<void>(AdHocBroadcast broadcast,
                                                PublishDestination destination, StartTicket)>;
    using RelayStart =
        std::function<Task<void>(RelayResolvedSession session, Uuid revision, StartTicket)>;

    struct Dependencies {
        Executor& main;
        EngineControl& engine;
        PublisherControl& publisher;
        const WallClock& wallClock;
        BroadcastState& broadcast;
        OperatorNotices::Slot notice;
        WindowRequests& window;
        // The parts below are made after this one and read only once all exist.
        const ProgramControl& program;
        const ContentControls& content;
        RecordingStorageState& storage;
        const LiveScoreLoop& scores;
        YouTubeControl& youtube;
        PreflightChecks& checks;
        bool relayConfigured = false;
        AdHocStart adHocStart;
        RelayStart relayStart;
    };

    explicit OutputControl(Dependencies dependencies);
    ~OutputControl();
    OutputControl(const OutputControl&) = delete;
    OutputControl& operator=(const OutputControl&) = delete;

    // The publisher's last report, received on the main executor.
    const Published<PublisherStatus>& publisherStatus() const { return publisherStatus_; }
    // Since the first "sending" report after the last "idle" one.
    const Published<std::optional<WallTime>>& onAirStartedAt() const { return onAirStartedAt_; }
    // Publishing is being started.
    const Published<bool>& outputStarting() const { return outputStarting_; }
    // Publishing of this broadcast has started.
    const Published<bool>& broadcastWasStarted() const { return broadcastWasStarted_; }
    // The operator confirmed the viewer shows the return; the model only reads and clears it.
    const Published<bool>& returnConfirmed() const { return returnConfirmed_; }

    // Takes the publisher's reports from now on; `reported` runs after each is taken.
    void listenToPublisher(std::function<void()> reported);
    // The event went live outside the publisher's own report.
    void noteBroadcastStarted();
    // The next broadcast has not been sent nor its return confirmed.
    void forgetBroadcast();

    // Starts sending the loaded broadcast; returns at once.
    void goLive();
    // Stops sending; the program and the recording go on.
    void stopPublishing();
    // The operator is asked whether the event was ended outside the program: the window shows
    // the manual ending until it is confirmed or withdrawn.
    const Published<bool>& manualEndOffered() const { return manualEndOffered_; }
    void offerManualBroadcastEnd();
    void withdrawManualBroadcastEnd();
    // The operator ended the event outside the program.
    void confirmManualBroadcastEnded();
    // The publisher's note for the status bar and the diagnostics.
    std::string broadcastNote() const;
    // Only the publisher's own fixed texts reach the operator; any other text could carry a
    // transport error, and with it an ingest address and its key.
    static const std::string& shownMessage(const PublisherStatus& status);

    // Emitted by every stop of sending, before the publisher is told.
    sigc::signal<void()> sendingStopped;

    // Makes every start under way end without publishing.
    void renewStartToken();
    // The start has not been retired: no stop, cleanup or load came since it began.
    bool current(const StartTicket& ticket) const;
    // Starts the recording unless one runs, then awaits the program's report that it records,
    // for archiveDeadline at most. True when it runs; throws when the start was retired.
    Task<bool> startArchive(StartTicket ticket);

  private:
    void startAdHocBroadcast();
    void startRelayTest();
    StartTicket beginStart();
    void runStart(Task<void> task);
    Task<void> sendGame(GameSession starting, StartTicket ticket);
    Task<void> publishGame(const GameSession& starting, StartTicket ticket);
    Task<void> confirmYouTube(StartTicket ticket);
    // Throws when the start was retired, so that it ends silently.
    void requireCurrent(const StartTicket& ticket) const;
    static void clearOutputStarting(OutputControl& output);
    void acceptPublisherStatus(PublisherStatus status);

    Dependencies deps_;
    Uuid startToken_ = Uuid::random();
    std::stop_source starts_;
    // Held weakly by starts under way, so that their end touches nothing of a gone model.
    std::shared_ptr<OutputControl> self_;
    Published<PublisherStatus, OutputControl> publisherStatus_;
    Published<std::optional<WallTime>, OutputControl> onAirStartedAt_;
    Published<bool, OutputControl> outputStarting_;
    Published<bool, OutputControl> broadcastWasStarted_;
    Published<bool, OutputControl> returnConfirmed_;
    Published<bool, OutputControl> manualEndOffered_;
};

}  // namespace quelvo
