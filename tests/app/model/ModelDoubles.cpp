/*
 * Implements the doubles that surround the model in tests and the harness that joins them to it.
 * The doubles note requests as text lines or list entries, and several hold the completion so that
 * a test decides when the work ends. ModelHarness::model() gathers the doubles, or the real parts
 * a test put in their place, into the dependencies and builds the model once; substitutes
 * therefore go in before that call or before restart(). Helpers that answer or report then run the
 * main queue until idle, so the effects can be checked when they return. Tests compare the logged
 * lines as text, which makes their format part of the contract.
 */
#include "HeldThumbnails.hpp"
#include "ModelHarness.hpp"
#include "OrganizationDoubles.hpp"

#include <chrono>
#include <functional>
#include <stdexcept>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/QuelvoEngine.hpp"
#include "model/BroadcastChecklist.hpp"
#include "model/BroadcastState.hpp"
#include "model/GameLoaders.hpp"
#include "model/GameLoading.hpp"
#include "model/InputSettings.hpp"
#include "model/QuelvoModelDependencies.hpp"
#include "model/RelayTestPairing.hpp"
#include "model/ReplayControls.hpp"
#include "organization/OrganizationSettings.hpp"
#include "platform/InfoDictionary.hpp"
#include "platform/Task.hpp"
#include "relay/RelayPairingError.hpp"

namespace quelvo::model_test {

void ScriptedEngine::start(ProgramInputs inputs) {
    // Formatted before the inputs are moved into starts; the other way round, the line would show
    // moved-from names.
    calls.push_back(fmt::format("start {}|{}|{}|{}|{}|{}|{}|{}", inputs.video, inputs.audio,
                                rawValue(inputs.videoMode), inputs.ambient, inputs.secondaryVideo,
                                rawValue(inputs.secondaryMode), inputs.thirdVideo,
                                rawValue(inputs.thirdMode)));
    starts.push_back(std::move(inputs));
}

// The stop stays pending until a test completes stopCompletion. A second stop replaces the
// completion held from the first.
Task<void> ScriptedEngine::stop() {
    return startNow<void>([this](Completion<void> stopped) {
        calls.push_back("stop");
        stopCompletion = std::move(stopped);
    });
}

void ScriptedEngine::startRecording(std::filesystem::path root) {
    calls.push_back("startRecording " + root.string());
}

Task<void> ScriptedEngine::stopRecording() {
    // Unlike stop(), this keeps no completion, so a test has no handle for finishing the task.
    return startNow<void>([this](Completion<void>) { calls.push_back("stopRecording"); });
}

void ScriptedEngine::setRecordingGame(std::optional<RecordingManifest::GameIdentity> game) {
    // The title is read before the game is moved away; clearing the game is logged as "none".
    calls.push_back("setRecordingGame " + (game ? game->title : std::string("none")));
    recordingGame = std::move(game);
}

void ScriptedEngine::setAudio(float gainDB, bool muted, bool testTone, std::int64_t delayMS) {
    calls.push_back(fmt::format("setAudio {} {} {} {}", gainDB, muted, testTone, delayMS));
}

void ScriptedEngine::setAmbient(float gainDB, bool muted, std::int64_t delayMS) {
    // The gain always has four decimals, so -6 is logged as "-6.0000", while setAudio leaves the
    // precision to the formatter.
    calls.push_back(fmt::format("setAmbient {:.4f} {} {}", gainDB, muted, delayMS));
}

void ScriptedEngine::select(ProgramInputs inputs, bool forceVideo) {
    // Only the main video input is logged; the other inputs in the selection leave no trace here.
    calls.push_back(fmt::format("select {}{}", inputs.video, forceVideo ? " forced" : ""));
}

void ScriptedEngine::cutCamera(CameraSlot slot) {
    calls.push_back(fmt::format("cutCamera {}", CameraSlots::rawValue(slot)));
}

void ScriptedEngine::setPictureInPicture(PictureInPicture pip, CameraSlot camera) {
    calls.push_back(fmt::format("setPictureInPicture {} {} {}", pip.visible, rawValue(pip.corner),
                                CameraSlots::rawValue(camera)));
}

// The line carries just the name. The contents go to the last... fields, which hold the latest
// update only; lastDetails is also overwritten by setBreakDetails.
void ScriptedEngine::setScoreboard(ScoreboardUpdate update) {
    calls.push_back("setScoreboard");
    lastBoard = std::move(update.board);
    lastPlacement = update.placement;
    lastDetails = std::move(update.breakDetails);
    lastTraceRevision = update.traceRevision;
}

// Does not write lastPlacement, so a placement sent this way shows only in the log. A search for
// the prefix "setScoreboard" finds these lines too.
void ScriptedEngine::setScoreboardPlacement(ScoreboardPlacement placement) {
    calls.push_back(fmt::format("setScoreboardPlacement {}", rawValue(placement)));
}

void ScriptedEngine::setBanner(BroadcastBanner banner) {
    calls.push_back("setBanner");
    banners.push_back(std::move(banner));
}

void ScriptedEngine::setBreakMessage(BreakMessage message) {
    calls.push_back(fmt::format("setBreakMessage {}", rawValue(message)));
}

void ScriptedEngine::setBreakDetails(BreakScreenDetails details) {
    calls.push_back("setBreakDetails");
    lastDetails = std::move(details);
}

void ScriptedEngine::setPregame(bool on, std::shared_ptr<ProgramFrameStore> source,
                                std::optional<HighlightPlaylist> playlist) {
    // The optional words appear only when the value is there: switching on with a page and no
    // playlist gives "setPregame on page". The line is built before both values are moved out.
    calls.push_back(fmt::format("setPregame {}{}{}", on ? "on" : "off", source ? " page" : "",
                                playlist ? " playlist" : ""));
    lastPregameSource = std::move(source);
    lastPregamePlaylist = std::move(playlist);
}

void ScriptedEngine::toggleClip(BroadcastClip clip, int slot) {
    calls.push_back(fmt::format("toggleClip {} {}", slot, clip.url.string()));
}

Task<BroadcastClip> ScriptedEngine::importBroadcastClip(std::filesystem::path source,
                                                        std::filesystem::path root) {
    // The lambda borrows source and root by reference, so it has to run before this function
    // returns. The completion is held until a test supplies the clip.
    return startNow<BroadcastClip>([&](Completion<BroadcastClip> prepared) {
        calls.push_back(fmt::format("importBroadcastClip {} {}", source.string(), root.string()));
        clipImports.push_back(std::move(prepared));
    });
}

void ScriptedEngine::setHighlightGain(float decibels) {
    calls.push_back(fmt::format("setHighlightGain {}", decibels));
}

void ScriptedEngine::captureReplay(std::filesystem::path root, ReplayOptions options) {
    calls.push_back(fmt::format("captureReplay {} {} {}", root.string(), int(options.duration),
                                int(options.speed)));
}

Task<void> ScriptedEngine::importReplay(std::filesystem::path source, std::filesystem::path root) {
    // The line is formatted while the lambda is created and stored inside it, so the lambda does
    // not refer to the path parameters. The import then waits until a test completes the held
    // acknowledgement.
    auto hold = [this, call = fmt::format("importReplay {} {}", source.string(), root.string())](
                    Completion<void> acknowledged) {
        calls.push_back(call);
        replayAcknowledgements.push_back(std::move(acknowledged));
    };
    co_await completionOf<void>(std::move(hold));
}

// Keeps the order of the log. The match is on text, not on whole names: "start" also finds
// "startRecording ...", while "start " with a space does not. An empty prefix returns the whole
// log.
std::vector<std::string> callsStartingWith(const std::vector<std::string>& calls,
                                           const std::string& prefix) {
    std::vector<std::string> found;
    for (const std::string& call : calls) {
        // Searching backwards from position 0 can match only at the very beginning, which makes
        // this a test for the prefix.
        if (call.rfind(prefix, 0) == 0) found.push_back(call);
    }
    return found;
}

std::vector<std::string> ScriptedEngine::callsStartingWith(const std::string& prefix) const {
    // The namespace is needed because the member of the same name hides the free function.
    return model_test::callsStartingWith(calls, prefix);
}

std::vector<std::string> ScriptedPublisher::callsStartingWith(const std::string& prefix) const {
    return model_test::callsStartingWith(calls, prefix);
}

// Skips the first calls and cuts each remaining line at its first space: "toggleClip 2 a.mp4"
// becomes "toggleClip". A line without a space is kept whole, since find then returns npos. A skip
// beyond the end gives an empty list.
std::vector<std::string> ScriptedEngine::callNamesFrom(std::size_t skip) const {
    std::vector<std::string> names;
    for (std::size_t i = skip; i < calls.size(); ++i) {
        names.push_back(calls[i].substr(0, calls[i].find(' ')));
    }
    return names;
}

void ScriptedPublisher::start(PublishTarget target) {
    // The key is written out in full, so the log shows which target was really used.
    calls.push_back("start " + target.server + " " + target.key.reveal());
}

// Keeps the source without drawing a target from it; a test does that through targets.
void ScriptedPublisher::start(PublishTargetSource source) {
    calls.push_back("targets");
    targets = std::move(source);
}

void ListedDevices::retainLocalCameras(const std::set<std::string>& ids) {
    // Works on the listed cameras themselves: those not named are gone from later listings, and an
    // empty set removes them all.
    std::erase_if(local, [&](const CaptureDevice& camera) { return !ids.contains(camera.id); });
}

// A type without an entry in answers is granted, so a test lists only its refusals. asked and
// devices grow together, so the same index belongs to the same request.
Task<bool> ScriptedPermission::authorize(CaptureMediaType type, std::vector<std::string> chosen) {
    asked.push_back(type);
    devices.push_back(std::move(chosen));
    const auto answer = answers.find(type);
    co_return answer == answers.end() || answer->second;
}

// Requests and choices share their index, which lets a test inspect a request and then answer that
// very one.
void HeldFileChooser::chooseFile(Request request, Choice choice) {
    requests.push_back(std::move(request));
    choices.push_back(std::move(choice));
}

Task<ReplayThumbnail> HeldThumbnails::read(std::filesystem::path file, bool still) {
    // The held call is labelled with the path, plus " still" for a still picture, so the two kinds
    // of read can be told apart.
    return reads.call(file.string() + (still ? " still" : ""));
}

void ScriptedWebSource::load(const std::string& text) {
    calls.push_back("load " + text);
    // Only loading is raised; the page does not become ready by itself.
    loadingFlag.assign(true);
}

void ScriptedWebSource::stop() {
    calls.push_back("stop");
    loadingFlag.assign(false);
    readyFlag.assign(false);
}

void ScriptedWebSource::previewDefault(BreakMessage message, BreakScreenDetails details) {
    calls.push_back(fmt::format("previewDefault {} {}", rawValue(message), details.title));
}

ModelHarness::ModelHarness() = default;
// The model is dropped before the real engine is released, so the harness no longer keeps a user
// of the engine alive at that point. Waiting for the workers comes last but still inside the
// destructor, while the members they write to exist.
ModelHarness::~ModelHarness() {
    model_.reset();
    QuelvoEngine::release(realEngine);
    // A volume read the model started may still run on the worker, into this harness's record.
    settleWorkers();
}

GameSession sessionOf(const nlohmann::json& game) {
    return GameService::session(testing::decodeRow<LiveGame>(game),
                                {testing::decodeRow<SportsGame>(testing::sportsGameRow())});
}

// Takes the session by value, so the caller's own keeps its destination.
GameSession sentToNFHS(GameSession session) {
    session.destination =
        PublishDestination::validated("rtmp://video.nfhsnetwork.com/manual", Secret("nfhs_key-1"),
                                      false, BroadcastProvider::nfhs);
    return session;
}

PublisherStatus publisherIn(const char* state) {
    PublisherStatus status;
    status.state = state;
    return status;
}

GameBranding matchedBranding(const char* game) {
    return testing::decodeRow<GameBranding>({{"game_id", game},
                                             {"status", "matched"},
                                             {"opponent",
                                              {{"id", "aaaaaaaa-bbbb-4ccc-8ddd-eeeeeeeeeeee"},
                                               {"name", "Central Bulldogs"},
                                               {"scoreboard_short", "CENTRAL"},
                                               {"revision", 7}}}});
}

// Has no server and no stream key; youtubeAdHoc() adds both.
AdHocBroadcast::Setup scrimmage() {
    AdHocBroadcast::Setup setup;
    setup.title = "Scrimmage";
    setup.home = "North";
    setup.away = "South";
    setup.sport = "Volleyball";
    return setup;
}

AdHocBroadcast youtubeAdHoc() {
    AdHocBroadcast::Setup setup = scrimmage();
    setup.server = "rtmp://a.rtmp.youtube.com/live2";
    setup.streamKey = Secret("abcd-efgh-ijkl-mnop");
    return AdHocBroadcast(setup);
}

// The first idle run lets the model send its request, so that answerLoad() finds a held call to
// reply to. The code and the session are not compared here.
void ModelHarness::loadCode(const std::string& code, const GameSession& session) {
    model().broadcast().setGameCode(code);
    model().loading().loadGame();
    main.runUntilIdle();
    answerLoad(session);
}

// Replies in the order in which the load asks. Each idle run lets the model take in one answer and
// issue its next request, so the steps cannot be merged or swapped. The two logo replies come
// together because both logos are asked for at once; nullopt means there is none.
void ModelHarness::answerLoad(const GameSession& session) {
    games.resolves.reply(session);
    main.runUntilIdle();
    games.schoolBrandings.reply(SchoolBroadcastBranding{"NORTH", std::nullopt});
    main.runUntilIdle();
    games.schoolColors.reply(SchoolColors{"#112233", "#445566"});
    main.runUntilIdle();
    games.brandings.reply(matchedBranding());
    main.runUntilIdle();
    games.logos.reply(std::nullopt);
    games.logos.reply(std::nullopt);
    main.runUntilIdle();
}

// Each loader turns its arguments into one text label and holds the call under it. Ids are in
// lower case, and calls within an organization are labelled with the organization, a space and the
// game. The lambdas keep a pointer to this object, so it must outlive the loaders.
GameLoaders HeldGameService::loaders() {
    return GameLoaders{
        [this](std::string code) { return resolves.call(std::move(code)); },
        [this](Uuid id) { return scores.call(id.lowerText()); },
        [this](Uuid id) { return brandings.call(id.lowerText()); },
        [this](Uuid id) { return schoolBrandings.call(id.lowerText()); },
        [this](Uuid id) { return schoolColors.call(id.lowerText()); },
        [this](std::vector<std::string> candidates) {
            std::string joined;
            for (const std::string& candidate : candidates) {
                // The separator is left out before the first entry: "a" and "b" are joined as "a
                // b".
                joined += (joined.empty() ? "" : " ") + candidate;
            }
            return logos.call(std::move(joined));
        },
        [this](QuelvoOrganizationScope scope, Uuid game) {
            return assignments.call(scope.organization + " " + game.lowerText());
        },
        [this](QuelvoOrganizationScope scope, Uuid game) {
            return approvedScores.call(scope.organization + " " + game.lowerText());
        },
        [this](Uuid id) { return scorekeeperBrandings.call(id.lowerText()); },
    };
}

// A real pairing takes precedence over the double. In relay test mode the built-in configuration
// is filled in, unless the test supplied its own or asked for an invalid one.
std::shared_ptr<RelayTestPairing> ModelHarness::relayPairingOf() {
    if (realRelayPairing) return realRelayPairing;
    if (relayTestMode && !relayConfigurationInvalid && !relayPairing->configuration) {
        relayPairing->configuration = builtInRelayTest();
    }
    // Combined with "or" so that a flag a test set directly on the double is not cleared by the
    // harness's own setting.
    relayPairing->configurationUnreadable |= relayConfigurationInvalid;
    return relayPairing;
}

void ScriptedRelayClient::nextConnection(const std::string& code, const Uuid& sessionID,
                                         const std::string& inputID, Completion completion) {
    connectionsAsked.push_back(code + " " + sessionID.lowerText() + " " + inputID);
    // Answers at once, before the call returns, and with the same connection whatever was asked.
    completion(Outcome<RelayContributionConnection>(RelayContributionConnection{
        "rtmps://relay.test:443/contribute", Secret("input-1?user=publisher&pass=relay-token")}));
}

std::optional<RelayOperatorConfiguration> ScriptedRelayPairing::readConfiguration(
    const InfoDictionary&) {
    // Checked first, so the failure wins even when a configuration is set.
    if (configurationUnreadable) {
        throw RelayPairingSetupFailure(RelayPairingSetupError::invalidConfiguration);
    }
    return configuration;
}

std::optional<std::string> ScriptedRelayPairing::pairedScope(const Url& server) {
    // Logged before the throw, so a server that is turned down still appears in the list.
    servers.push_back(server.text());
    if (serverUnusable) throw std::invalid_argument("not an https origin");
    return scope;
}

std::shared_ptr<RelayTestClient> ScriptedRelayPairing::makeClient(
    const RelayContributionConfiguration& contribution, const std::string& scopeID) {
    clientsMade.push_back(contribution.control().text() + " " + scopeID);
    // Hands out the same client each time; clientsMade shows how often and for what it was
    // requested.
    return client;
}

// Returns the first device whose name contains the part, and an empty id when none does. The
// comparison respects upper and lower case.
std::string deviceIDNamed(const std::vector<CaptureDevice>& devices, std::string_view part) {
    for (const CaptureDevice& device : devices) {
        if (device.name.find(part) != std::string::npos) return device.id;
    }
    return "";
}

RelayOperatorConfiguration builtInRelayTest() {
    return RelayOperatorConfiguration{
        {*Url::parse("https://relay.zorvanta.invalid"), "rtmps://relay.zorvanta.invalid:443"},
        "kestrels-test",
        RelayOperatorConfiguration::builtInCode,
        RelayOperatorConfiguration::builtInMaximumSeconds};
}

RelayResolvedSession relayTestSession() {
    return RelayResolvedSession{*Uuid::parse("0b6c7d8e-9f10-4a2b-8c3d-4e5f60718293"), "40619",
                                "Kestrels rehearsal", "input-7"};
}

QuelvoModel& ModelHarness::model() {
    // Later calls return the same model, so changing a harness field that was handed over here
    // needs a restart() to take effect.
    if (model_) return *model_;
    // These values are matched to the members by position, so their order must follow the
    // declaration of Dependencies. A real engine, catalogue, set of loaders or YouTube control
    // takes the place of its double when a test has set one.
    QuelvoModel::Dependencies dependencies{
        main,
        workers,
        realEngine ? std::shared_ptr<EngineControl>(realEngine) : engine,
        publisher,
        catalogue ? catalogue : devices,
        defaults,
        info,
        [this](const std::filesystem::path& root) { return readVolume(root); },
        permission,
        urls,
        web,
        loaders.value_or(games.loaders()),
        youtubeControl ? youtubeControl : youtube,
        wallClock,
        continuousClock,
        recordingRoot,
        relayPairingOf(),
        discoverDevices,
        nullptr,
        nullptr,
        nullptr,
        chooser,
        revealed,
        trash,
        realThumbnails ? ReplayControls::ThumbnailLoader()
                       : std::bind_front(&HeldThumbnails::read, &thumbnails)};
    dependencies.clockReader = clockReader;
    dependencies.deviceNotifications = deviceNotifications;
    dependencies.healthReporter = healthReporter;
    dependencies.healthJournal = healthJournal;
    dependencies.localScoringStore = localScoringStore;
    dependencies.openScoringStore = openScoringStore;
    dependencies.scorekeeperResources = scorekeeperResources;
    // Runs after all the other assignments, so a test can replace any dependency just before the
    // model takes them.
    if (arrange) arrange(dependencies);
    model_ = QuelvoModel::create(std::move(dependencies));
    // Repeated for each model that is built; otherwise the window flags would still follow the
    // earlier one after restart().
    window.follow(model_->window());
    return *model_;
}

std::shared_ptr<QuelvoModel> ModelHarness::sharedModel() {
    // Called for its effect: it makes sure there is a model to share. A caller that keeps the
    // pointer keeps that model alive beyond a restart().
    model();
    return model_;
}

RecordingStorageSpace ModelHarness::readVolume(const std::filesystem::path& root) {
    // Runs before the lock is taken, so a test can hold a read at this point while readRoots()
    // still answers.
    beforeRead();
    std::lock_guard lock(readsMutex_);
    readRoots_.push_back(root);
    return RecordingStorageSpace(freeBytes);
}

std::vector<std::filesystem::path> ModelHarness::readRoots() const {
    // The list is copied under the lock, because a worker may be adding to it at the same time.
    std::lock_guard lock(readsMutex_);
    return readRoots_;
}

QuelvoModel& ModelHarness::restart() {
    model_.reset();
    // Lets work left in the queue by the old model finish before the new one exists. The doubles
    // keep their logs, so calls from both models stand one after the other.
    main.runUntilIdle();
    return model();
}

bool ModelHarness::settleUntil(const std::function<bool()>& done) {
    // Gives up after 20 seconds, so a condition that never comes true fails a test instead of
    // hanging it.
    return main.runUntil(done, std::chrono::seconds(20));
}

// Sends an empty job through the workers and waits for its result on the main queue. This relies
// on jobs running in the order they were queued: once this one is back, the earlier ones are over.
// Returns false if it does not arrive in time.
bool ModelHarness::settleWorkers() {
    bool done = false;
    runOn(
        workers, [] { return 0; }, main, [&](Outcome<int>) { done = true; });
    if (!settleUntil([&] { return done; })) return false;
    // Handles what the earlier jobs left on the main queue.
    main.runUntilIdle();
    return true;
}

void ModelHarness::report(const EngineStatus& status) {
    // A status can only be noticed by a model that exists, so it is built first if necessary.
    model();
    engine->report(status);
    main.runUntilIdle();
}

EngineStatus ModelHarness::healthyStatus() const {
    EngineStatus status;
    status.running = true;
    status.cameraHealthy = true;
    status.audioHealthy = true;
    status.ambientHealthy = true;
    // Taken by reference so that the flags change in the status itself and not in copies.
    for (CameraSignal& signal : status.cameras) signal.healthy = true;
    return status;
}

std::vector<std::string> ModelHarness::engineCallsOf(const std::function<void()>& action) {
    // Building the model makes engine calls of its own, such as the placement. Doing it before the
    // size is noted keeps them out of the result.
    model();
    const std::size_t before = engine->calls.size();
    action();
    return {engine->calls.begin() + before, engine->calls.end()};
}

// The steps build on each other: a loaded game, a running program with its inputs applied, passed
// checks and then the confirmation. A session without a code is loaded under an empty one.
void ModelHarness::makeReadyToSend(const GameSession& session) {
    loadCode(session.game.broadcastCode.value_or(""), session);
    runWithAppliedInputs();
    // Sets the result directly; the checks themselves are not run.
    setForTest(model().checks().checksPassed(), true);
    model().checklist().confirmReadiness(false);
}

// g++ 12 takes the empty optional's unused game for uninitialized here.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
void ModelHarness::clearGameSession() {
    model().broadcast().forgetGame();
}
#pragma GCC diagnostic pop

void ModelHarness::reportPublisher(const PublisherStatus& status) {
    model();
    publisher->report(status);
    main.runUntilIdle();
}

void ModelHarness::runWithAppliedInputs() {
    // The current selection is noted as applied before the status arrives, so the model sees the
    // running program as using the chosen inputs.
    model().inputs().noteApplied(model().inputs().inputSelection());
    report(healthyStatus());
}

std::string organizationRoute(const std::string& function) {
    return "/functions/v1/quelvo-connections/" + function;
}

peers::StandInHandler pendingApproval(double expiresAt, const std::string& code) {
    // The expiry time and code are captured by value, because the handler runs after this function
    // has returned. The reply repeats the capabilities from the request, so the body must be a
    // JSON object; one without that entry gets null back.
    return [expiresAt, code](const peers::StandInRequest& request) {
        return peers::StandInReply::json(
            nlohmann::json{{"ticket", std::string(organization::approvalTicketPrefix) +
                                          "AbCdEfGhIjKlMnOpQrStUvWxYz0123456789_-abcde"},
                           {"code", code},
                           {"expiresAt", expiresAt},
                           {"capabilities", nlohmann::json::parse(request.body)["capabilities"]}}
                .dump());
    };
}

}  // namespace quelvo::model_test
