#pragma once

#include <exception>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>

#include "base/LinuxPlaces.hpp"
#include "base/Uuid.hpp"
#include "engine/EngineControl.hpp"
#include "model/BroadcastState.hpp"
#include "model/ContentControls.hpp"
#include "model/GameLoading.hpp"
#include "model/InputSettings.hpp"
#include "model/LiveScoreLoop.hpp"
#include "model/OperatorNotices.hpp"
#include "model/OutputControl.hpp"
#include "model/PreflightChecks.hpp"
#include "model/ProgramControl.hpp"
#include "model/Published.hpp"
#include "model/RecordingStorageState.hpp"
#include "model/RelayTestClient.hpp"
#include "model/RelayTestPairing.hpp"
#include "outputs/PublisherControl.hpp"
#include "platform/Clock.hpp"
#include "platform/Executor.hpp"
#include "platform/InfoDictionary.hpp"
#include "platform/Task.hpp"
#include "relay/RelayOperatorConfiguration.hpp"
#include "relay/RelayResolvedSession.hpp"

namespace quelvo {

// The build's relay test as read at start: a usable configuration, or the mark that the
// pairing-test build's configuration could not be read. Either puts the model in relay test mode.
struct RelayTestSetup {
    std::optional<RelayOperatorConfiguration> configuration;
    bool configurationInvalid = false;

    bool testMode() const { return configuration || configurationInvalid; }
    // Without pairing services there is no relay test configuration.
    static RelayTestSetup read(RelayTestPairing* pairing, const InfoDictionary& info);
};

// The cloud relay test of a pairing-test build: it loads the isolated test session by its code,
// checks the inputs, the assignment and the disk, then records and contributes the program to
// the relay until the operator stops or the safety deadline (on the clock that counts suspend)
// runs out. Every body compares its revision after each wait and writes nothing once stale.
class RelayTest {
  public:
    static constexpr const char* wrongCode =
        "This test build accepts only isolated Kestrels code 40619. No production broadcast was "
        "contacted.";
    static constexpr const char* inputsNotReady =
        "Apply a camera and board/microphone input, turn off Test pulse, and verify their health "
        "before this hardware rehearsal.";
    static constexpr const char* assignmentChanged =
        "Relay assignment changed. Load the test again before sending.";
    static constexpr const char* checksPassed =
        "Camera, audio, saved approval, test assignment and disk checked. Listen to a local "
        "recording to confirm sync. No media sent.";
    static constexpr const char* archiveDidNotStart = "Local archive did not start; no media sent.";
    static inline const std::string safetyStop =
        linuxPlaces::computerAtStart +
        " relay safety limit reached. Output stopped automatically; local recording continues. "
        "Check the cloud test status before starting another run.";
    static constexpr const char* accessNotConfirmed =
        "Relay access could not be confirmed. Check Device Approval; if access is confirmed, ask "
        "to open a new relay test window, then reload.";
    static constexpr const char* relayUnavailable =
        "The isolated relay is unavailable or its test window ended. No YouTube fallback. Ask to "
        "open a new test window, then reload.";

    struct Dependencies {
        Executor& main;
        EngineControl& engine;
        PublisherControl& publisher;
        BroadcastState& broadcast;
        OperatorNotices::Slot notice;
        const ProgramControl& program;
        const InputSettings& inputs;
        ContentControls& content;
        RecordingStorageState& storage;
        GameLoading& loading;
        LiveScoreLoop& scores;
        PreflightChecks& checks;
        OutputControl& output;
        const ContinuousClock& continuousClock;
        RelayTestPairing* pairing;
        const RelayTestSetup& setup;
    };

    explicit RelayTest(Dependencies dependencies);
    ~RelayTest();
    RelayTest(const RelayTest&) = delete;
    RelayTest& operator=(const RelayTest&) = delete;

    // Forgets what was loaded and, for the configuration's code only, resolves the test anew.
    void load(const std::string& code);
    // The checks' body, run under the checks flag.
    Task<void> check(RelayResolvedSession session, Uuid revision);
    // The start's body, run under the output-start flag.
    Task<void> start(RelayResolvedSession session, Uuid revision,
                     OutputControl::StartTicket ticket);
    // The whole seconds a relay test may still send; none while no deadline runs.
    const Published<std::optional<int>>& relaySecondsRemaining() const {
        return relaySecondsRemaining_;
    }
    // Sending stopped: the deadline ends and the client starts afresh next time.
    void sendingStopped();
    // The loaded broadcast was cleared.
    void forget();

    void requireRelayInputs() const;
    Task<void> verifyRelayAssignment(RelayResolvedSession session, Uuid revision);
    Task<void> checkRecordingDisk();
    static std::string relayFailure(const std::exception_ptr& error);

  private:
    Task<void> resolveTest(Uuid revision, RelayOperatorConfiguration configuration);
    Task<void> checkAll(RelayResolvedSession session, Uuid revision);
    Task<void> send(RelayResolvedSession session, Uuid revision, OutputControl::StartTicket ticket);
    // Starts the publisher on the session, as its input, with a fresh grant per attempt.
    void contribute(const RelayResolvedSession& session);
    void armDeadline(int maximumSeconds);
    Task<void> runDeadline(Nanoseconds deadline);
    void cancelDeadline();
    bool current(const Uuid& revision) const {
        return deps_.broadcast.sessionRevision() == revision;
    }

    Dependencies deps_;
    Published<std::optional<int>, RelayTest> relaySecondsRemaining_;
    std::shared_ptr<RelayTestClient> client_;
    std::stop_source loadTask_;
    std::stop_source deadlineTask_;
};

}  // namespace quelvo
