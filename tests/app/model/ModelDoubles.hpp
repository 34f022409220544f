#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "app/model/PublishedTestAccess.hpp"
#include "games/GameRows.hpp"
#include "model/CapturePermission.hpp"
#include "model/DeviceCatalogue.hpp"
#include "model/EngineControl.hpp"
#include "model/GameLoaders.hpp"
#include "model/PublisherControl.hpp"
#include "model/QuelvoModel.hpp"
#include "model/RelayTestPairing.hpp"
#include "model/UrlOpener.hpp"
#include "model/WebPregameSource.hpp"
#include "model/YouTubeEventControl.hpp"
#include "peers/HttpsStandIn.hpp"
#include "peers/TemporaryFolder.hpp"
#include "platform/InMemoryDefaultsStore.hpp"
#include "platform/ManualExecutor.hpp"

namespace quelvo {
class QuelvoEngineControl;
}

namespace quelvo::model_test {

// The calls whose text begins with `prefix`.
std::vector<std::string> callsStartingWith(const std::vector<std::string>& calls,
                                           const std::string& prefix);

// An engine that writes down every call, in order, and reports the statuses a test gives it.
class ScriptedEngine final : public EngineControl {
  public:
    void setOnStatus(StatusCallback callback) override { onStatus = std::move(callback); }
    void start(ProgramInputs inputs) override;
    void stop(std::function<void()> completion) override;
    void startRecording(std::filesystem::path root) override;
    void stopRecording(std::function<void()> completion) override;
    void setRecordingGame(std::optional<RecordingManifest::GameIdentity> game) override;
    void setAudio(float gainDB, bool muted, bool testTone, std::int64_t delayMS) override;
    void setAmbient(float gainDB, bool muted, std::int64_t delayMS) override;
    void setPictureInPicture(PictureInPicture pip, CameraSlot camera) override;
    void setScoreboard(Scoreboard board, std::optional<std::uint64_t> traceRevision) override;
    void setScoreboardPlacement(ScoreboardPlacement placement) override;
    void setBanner(BroadcastBanner banner) override;
    void setBreakMessage(BreakMessage message) override;
    void setBreakDetails(BreakScreenDetails details) override;
    void setPregame(bool on, std::shared_ptr<ProgramFrameStore> source,
                    std::optional<HighlightPlaylist> playlist) override;
    void clearClipPlayback() override { calls.push_back("clearClipPlayback"); }
    void toggleClip(BroadcastClip clip, int slot) override;
    // Keeps the completion for the test to call, as the engine would from its queue.
    void importBroadcastClip(std::filesystem::path source, std::filesystem::path root,
                             BroadcastClipPreparer::Completion completion) override;
    void captureReplay(std::filesystem::path root, ReplayOptions options) override;
    // Keeps the acknowledgement for the test to call.
    void importReplay(std::filesystem::path source, std::filesystem::path root,
                      std::function<void()> acknowledged) override;

    // Reports as the engine does, from its own queue: the model must move it to its executor.
    void report(const EngineStatus& status) const { onStatus(status); }
    // The calls whose text begins with `prefix`.
    std::vector<std::string> callsStartingWith(const std::string& prefix) const;
    // The calls after the first `skip`, each cut to its first word.
    std::vector<std::string> callNamesFrom(std::size_t skip) const;

    StatusCallback onStatus;
    std::vector<std::string> calls;
    std::vector<ProgramInputs> starts;
    std::function<void()> stopCompletion;
    std::optional<Scoreboard> lastBoard;
    std::vector<BroadcastBanner> banners;
    std::optional<RecordingManifest::GameIdentity> recordingGame;
    std::optional<std::uint64_t> lastTraceRevision;
    std::optional<BreakScreenDetails> lastDetails;
    std::shared_ptr<ProgramFrameStore> lastPregameSource;
    std::optional<HighlightPlaylist> lastPregamePlaylist;
    std::vector<BroadcastClipPreparer::Completion> clipImports;
    std::vector<std::function<void()>> replayAcknowledgements;
};

// A publisher that writes down its starts and stops and reports what a test gives it.
class ScriptedPublisher final : public PublisherControl {
  public:
    void setOnStatus(StatusCallback callback) override { onStatus = std::move(callback); }
    void start(const PublishDestination& destination) override;
    // Writes "relay " and the code, session and input; keeps the client.
    void startRelay(std::shared_ptr<RelayContributionClient> relay, std::string code,
                    Uuid sessionID, std::string inputID) override;
    void stop() override { calls.push_back("stop"); }

    // Reports from the publisher's own thread, as the real one does.
    void report(const PublisherStatus& status) const { onStatus(status); }
    std::vector<std::string> callsStartingWith(const std::string& prefix) const;

    StatusCallback onStatus;
    // "start " and the destination's server and key, "relay …", or "stop".
    std::vector<std::string> calls;
    std::shared_ptr<RelayContributionClient> relay;
};

class ListedDevices final : public DeviceCatalogue {
  public:
    std::vector<CaptureDevice> videoDevices() override { return video; }
    std::vector<CaptureDevice> audioDevices() override { return audio; }
    std::vector<CaptureDevice> localCameras() override { return local; }
    void retainLocalCameras(const std::set<std::string>& ids) override;

    std::vector<CaptureDevice> video;
    std::vector<CaptureDevice> audio;
    std::vector<CaptureDevice> local;
};

// Answers each kind as told (granted unless told otherwise) and remembers what was asked.
class ScriptedPermission final : public CapturePermission {
  public:
    Task<bool> authorize(CaptureMediaType type, std::vector<std::string> devices) override;

    std::map<CaptureMediaType, bool> answers;
    std::vector<CaptureMediaType> asked;
    // The devices of each question, in order.
    std::vector<std::vector<std::string>> devices;
};

class OpenedUrls final : public UrlOpener {
  public:
    void open(const Url& url) override { opened.push_back(url.text()); }
    void openFolder(const std::filesystem::path& folder) override {
        openedFolders.push_back(folder);
    }
    std::vector<std::string> opened;
    std::vector<std::filesystem::path> openedFolders;
};

// Keeps each panel's request and answer for the test to give.
class HeldFileChooser final : public FileChooser {
  public:
    void chooseFile(Request request, Choice choice) override;

    std::vector<Request> requests;
    std::vector<Choice> choices;
};

class RevealedItems final : public ItemRevealer {
  public:
    void reveal(const std::filesystem::path& item) override { revealed.push_back(item); }
    std::vector<std::filesystem::path> revealed;
};

class ScriptedWebSource final : public WebPregameSource {
  public:
    void load(const std::string& text) override;
    void stop() override;
    void previewDefault(BreakMessage message, BreakScreenDetails details) override;
    const Published<bool>& ready() const override { return readyFlag; }
    const Published<bool>& loading() const override { return loadingFlag; }
    std::shared_ptr<ProgramFrameStore> frames() override { return store; }

    Published<bool, Unowned> readyFlag;
    Published<bool, Unowned> loadingFlag;
    std::shared_ptr<ProgramFrameStore> store = std::make_shared<ProgramFrameStore>();
    std::vector<std::string> calls;
};

// Calls of one kind that wait until the test answers them, oldest first.
template <typename T>
class HeldCalls {
  public:
    Task<T> call(std::string argument) {
        auto hold = [&](Completion<T> done) {
            arguments.push_back(argument);
            pending_.push_back({argument, std::move(done)});
        };
        co_return co_await completionOf<T>(hold);
    }

    std::size_t pending() const { return pending_.size(); }
    const std::string& argument() const { return pending_.front().argument; }
    std::vector<std::string> arguments;  // of every call, in order

    void reply(T value) { take()(Outcome<T>(std::move(value))); }
    void fail(std::exception_ptr error) { take()(Outcome<T>(std::move(error))); }
    template <typename E>
    void fail(E error) {
        fail(std::make_exception_ptr(std::move(error)));
    }

  private:
    struct Call {
        std::string argument;
        Completion<T> done;
    };
    Completion<T> take() {
        Completion<T> done = std::move(pending_.front().done);
        pending_.erase(pending_.begin());
        return done;
    }
    std::vector<Call> pending_;
};

// A relay test client whose resolutions the test answers.
class ScriptedRelayClient final : public RelayTestClient {
  public:
    Task<RelayResolvedSession> resolve(std::string code) override {
        return resolves.call(std::move(code));
    }
    void invalidate() override { ++invalidations; }
    // Grants at once a connection whose name carries a relay token.
    void nextConnection(const std::string& code, const Uuid& sessionID, const std::string& inputID,
                        Completion completion) override;

    HeldCalls<RelayResolvedSession> resolves;
    int invalidations = 0;
};

// Relay pairing as a test sets it: the configuration read (or a failure to read it), the scope
// remembered for any server, and the one client it makes.
class ScriptedRelayPairing final : public RelayTestPairing {
  public:
    std::optional<RelayOperatorConfiguration> readConfiguration(const InfoDictionary&) override;
    std::optional<std::string> pairedScope(const Url& server) override;
    std::shared_ptr<RelayTestClient> makeClient(const RelayContributionConfiguration& contribution,
                                                const std::string& scopeID) override;

    std::optional<RelayOperatorConfiguration> configuration;
    bool configurationUnreadable = false;
    std::optional<std::string> scope;
    bool serverUnusable = false;
    std::shared_ptr<ScriptedRelayClient> client = std::make_shared<ScriptedRelayClient>();
    // Each server asked about, and the control address and scope of each client made.
    std::vector<std::string> servers;
    std::vector<std::string> clientsMade;
};

// The built-in relay test: scope "kestrels-test", code "40619", 840 seconds.
RelayOperatorConfiguration builtInRelayTest();
// The session the built-in test resolves to.
RelayResolvedSession relayTestSession();

// YouTube event control as a test sets it, with each status read held until answered.
class ScriptedYouTube final : public YouTubeEventControl {
  public:
    bool supportsYouTubeControl() const override { return supports; }
    bool schoolYouTubeEndControl() const override { return schoolEnds; }
    bool hasClient() const override { return client; }
    Task<YouTubeControlState> status() override { return statuses.call("status"); }

    bool supports = false;
    bool schoolEnds = false;
    bool client = false;
    HeldCalls<YouTubeControlState> statuses;
};

// A game service whose every reply the test holds and gives.
struct HeldGameService {
    GameLoaders loaders();

    HeldCalls<GameSession> resolves;
    HeldCalls<LiveGame> scores;
    HeldCalls<GameBranding> brandings;
    HeldCalls<std::optional<SchoolBroadcastBranding>> schoolBrandings;
    HeldCalls<SchoolColors> schoolColors;
    // Each call's argument is its candidate addresses joined by spaces.
    HeldCalls<std::optional<LogoFile>> logos;
    // Each call's argument is the scope's organization and the game, joined by a space.
    HeldCalls<GameSession> assignments;
    HeldCalls<LiveGame> approvedScores;
    HeldCalls<ScorekeeperBranding> scorekeeperBrandings;
};

// Thumbnail reads the test answers; each call's argument is the file, then " still" for a
// picture file.
struct HeldThumbnails {
    ReplayControls::ThumbnailLoader loader();
    HeldCalls<ReplayThumbnail> reads;
};

inline constexpr const char* gameID = "6f1c2a3b-4d5e-4f60-8172-93a4b5c6d7e8";

// The resolved session of a game row, with its one school event.
GameSession sessionOf(const nlohmann::json& game = testing::liveGameRow());
// The same session published to an NFHS ingest.
GameSession sentToNFHS(GameSession session = sessionOf());
// A publisher report of this state alone.
PublisherStatus publisherIn(const char* state);
// The directory's match of the opponent "Central Bulldogs" ("CENTRAL", revision 7) for `game`.
GameBranding matchedBranding(const char* game = gameID);

// The identifier of the first device whose name holds `part`; empty when none does.
std::string deviceIDNamed(const std::vector<CaptureDevice>& devices, std::string_view part);

// A volleyball scrimmage of North and South, without a destination.
AdHocBroadcast::Setup scrimmage();
// The scrimmage published to a YouTube ingest.
AdHocBroadcast youtubeAdHoc();

// Time that counts suspend, following the test's executor, plus whatever time slept away.
class FollowingContinuousClock final : public ContinuousClock {
  public:
    explicit FollowingContinuousClock(const ManualExecutor& executor) : executor_(executor) {}
    Nanoseconds now() const override { return executor_.now() + slept; }
    Nanoseconds slept{0};

  private:
    const ManualExecutor& executor_;
};

// A model on virtual time over doubles. Built on first use, so a test can arrange its parts.
struct ModelHarness {
    ModelHarness();
    ~ModelHarness();

    QuelvoModel& model();
    // The same model, for parts that hold it weakly.
    std::shared_ptr<QuelvoModel> sharedModel();
    // Builds the model again over the same settings, as at the next start of the program.
    QuelvoModel& restart();
    // Runs the main executor until `done` holds, waiting (on real time, bounded) for replies of
    // the worker pool; true when it came to hold.
    bool settleUntil(const std::function<bool()>& done);
    // Waits until the one worker has done what it was given so far and its replies reached the
    // model; false when it did not within the bound.
    bool settleWorkers();
    // Hands the engine a status and lets it reach the model.
    void report(const EngineStatus& status);
    // A running program whose applied inputs are the current choice, all healthy.
    void runWithAppliedInputs();
    EngineStatus healthyStatus() const;
    // Types the code, loads it, and answers every call of the load: the school "NORTH" with
    // the colours "#112233" and "#445566", and the matched opponent.
    void loadCode(const std::string& code, const GameSession& session = sessionOf());
    void answerLoad(const GameSession& session);
    // A loaded code broadcast on healthy applied inputs whose checks passed and whose readiness
    // is confirmed: nothing blocks sending.
    void makeReadyToSend(const GameSession& session = sessionOf());
    // Drops the loaded game session alone, as if it vanished under a running operation.
    void clearGameSession();
    // Hands the publisher a status and lets it reach the model.
    void reportPublisher(const PublisherStatus& status);
    // The engine calls that `action` makes, once the model exists.
    std::vector<std::string> engineCallsOf(const std::function<void()>& action);

    ManualExecutor main;
    WorkerPool workers{1};
    std::shared_ptr<ScriptedEngine> engine = std::make_shared<ScriptedEngine>();
    std::shared_ptr<ScriptedPublisher> publisher = std::make_shared<ScriptedPublisher>();
    std::shared_ptr<ScriptedYouTube> youtube = std::make_shared<ScriptedYouTube>();
    // The real YouTube event control in place of the scripted one.
    std::shared_ptr<YouTubeEventControl> youtubeControl;
    std::shared_ptr<ListedDevices> devices = std::make_shared<ListedDevices>();
    std::shared_ptr<DefaultsStore> defaults = std::make_shared<InMemoryDefaultsStore>();
    std::shared_ptr<ScriptedPermission> permission = std::make_shared<ScriptedPermission>();
    std::shared_ptr<OpenedUrls> urls = std::make_shared<OpenedUrls>();
    std::shared_ptr<ScriptedWebSource> web = std::make_shared<ScriptedWebSource>();
    std::shared_ptr<RevealedItems> revealed = std::make_shared<RevealedItems>();
    // None unless a test moves folders to the Trash.
    std::shared_ptr<RecordingTrash> trash;
    HeldGameService games;
    std::shared_ptr<HeldFileChooser> chooser = std::make_shared<HeldFileChooser>();
    HeldThumbnails thumbnails;
    // The application's own thumbnail reader in place of the held one.
    bool realThumbnails = false;
    // The game service the model reads; the held one unless a test gives another.
    std::optional<GameLoaders> loaders;
    std::shared_ptr<ManualWallClock> wallClock = std::make_shared<ManualWallClock>();
    std::shared_ptr<FollowingContinuousClock> continuousClock =
        std::make_shared<FollowingContinuousClock>(main);
    InfoDictionary info;
    std::optional<std::int64_t> freeBytes = std::int64_t(50'000'000'000);
    // Runs on the worker at the start of each volume read.
    std::function<void()> beforeRead = [] {};
    // The folders whose volume was read, in order; read on the worker, so behind a lock.
    std::vector<std::filesystem::path> readRoots() const;
    // A relay test build: with the built-in test, or with a configuration that cannot be read.
    bool relayTestMode = false;
    bool relayConfigurationInvalid = false;
    std::shared_ptr<ScriptedRelayPairing> relayPairing = std::make_shared<ScriptedRelayPairing>();
    // In place of `relayPairing` when set: the application's own relay test pairing.
    std::shared_ptr<RelayTestPairing> realRelayPairing;
    OutputControl::AdHocStart adHocStart;
    OutputControl::RelayStart relayStart;
    PreflightChecks::RelayChecks relayChecks;
    // Not there until a part of the model makes it, inside the harness's own folder.
    peers::TemporaryFolder recordings;
    std::filesystem::path recordingRoot = recordings.path() / "Zorvanta Quelvo";
    bool discoverDevices = true;
    // In place of `devices` when set: the application's own catalogue.
    std::shared_ptr<DeviceCatalogue> catalogue;
    // In place of `engine` when set: the application's own engine. Its state reports to `main`
    // from the media thread, so the harness waits for that state to go before `main` does.
    std::shared_ptr<QuelvoEngineControl> realEngine;
    std::shared_ptr<DeviceNotifications> deviceNotifications;
    ControllerClockReaderFactory clockReader;
    SchoolHealthReporterFactory healthReporter;
    BroadcastHealthJournalFactory healthJournal;
    std::shared_ptr<LocalScoringStore> localScoringStore;
    LocalScoringStoreFactory openScoringStore;
    std::optional<std::filesystem::path> scorekeeperResources;

  private:
    RecordingStorageSpace readVolume(const std::filesystem::path& root);
    std::shared_ptr<RelayTestPairing> relayPairingOf();

    mutable std::mutex readsMutex_;
    std::vector<std::filesystem::path> readRoots_;
    std::shared_ptr<QuelvoModel> model_;
};

// The organization service's route of `function` ("pair/begin").
std::string organizationRoute(const std::string& function);
// The organization stand-in's answer to an approval request: pending under `code` until
// `expiresAt` (milliseconds since 1970), for the capabilities asked for.
peers::StandInHandler pendingApproval(double expiresAt, const std::string& code);

}  // namespace quelvo::model_test
