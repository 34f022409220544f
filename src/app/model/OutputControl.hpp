#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>

#include <sigc++/sigc++.h>

#include "base/Uuid.hpp"
#include "engine/EngineControl.hpp"
#include "games/AdHocBroadcast.hpp"
#include "games/GameSession.hpp"
#include "games/PublishDestination.hpp"
#include "model/BroadcastState.hpp"
#include "model/ContentControls.hpp"
#include "model/LiveScoreLoop.hpp"
#include "model/OperatorNotices.hpp"
#include "model/OutputState.hpp"
#include "model/PreflightChecks.hpp"
#include "model/ProgramState.hpp"
#include "model/RecordingStorageState.hpp"
#include "model/WindowRequests.hpp"
#include "model/YouTubeControl.hpp"
#include "outputs/PublisherControl.hpp"
#include "outputs/PublisherStatus.hpp"
#include "platform/Clock.hpp"
#include "platform/Executor.hpp"
#include "platform/Task.hpp"

namespace quelvo {

// Turns a checked broadcast into a live one and back: the send (assignment again, the YouTube
// event, the archive first, then the publisher), stopping or pausing the output and the
// operator's manual ending. A start that finds its start token
// renewed (stop, cleanup, a load) ends without publishing.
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
        BroadcastState& broadcast;
        OperatorNotices::Slot notice;
        WindowRequests& window;
        const ProgramState& program;
        OutputState& outputState;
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

    Dependencies deps_;
    Uuid startToken_ = Uuid::random();
    std::stop_source starts_;
    // Held weakly by starts under way, so that their end touches nothing of a gone model.
    std::shared_ptr<OutputControl> self_;
    Published<bool, OutputControl> manualEndOffered_;
};

}  // namespace quelvo
