/*
 * Brings a broadcast into the model: a game fetched by code or organization scope, an ad-hoc or
 * sample broadcast built locally, or a saved local game reopened as an ad-hoc one. For a fetched
 * game, load cancels the previous run, clears the old game and spawns run, which resolves the
 * session, shows it, adds branding and logos in turn, then follows the score. Session revision and
 * stop token mark which run is current: cancel renews both, and the steps check them after an
 * await before they change the model.
 */
#include "model/GameLoading.hpp"

#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/QuelvoError.hpp"
#include "base/Text.hpp"
#include "graphics/GameScoreboard.hpp"
#include "model/BroadcastReset.hpp"
#include "model/BuildFeatures.hpp"
#include "model/LocalScoring.hpp"
#include "model/RelayTest.hpp"
#include "model/ScoringRehearsalLoop.hpp"
#include "model/ScoringRehearsals.hpp"
#include "model/TaskOutcome.hpp"
#include "organization/OrganizationSettings.hpp"
#include "organization/QuelvoOrganizationGame.hpp"
#include "organization/QuelvoPrivateBroadcast.hpp"
#include "platform/InfoDictionary.hpp"
#include "scoring/LocalSavedGame.hpp"
#include "scoring/LocalScoringDestination.hpp"
#include "scoring/LocalScoringStore.hpp"

namespace quelvo {
namespace {

using TeamLogos = GameLoading::TeamLogos;

// Both fetches run side by side; the task resumes once both ended.
Task<TeamLogos> fetchBoth(Executor& main, Task<std::optional<LogoFile>> home,
                          Task<std::optional<LogoFile>> away, std::stop_token stop) {
    // Shared by both callbacks, so it lives until the later of the two has ended.
    struct Joined {
        TeamLogos logos;
        int left = 2;
        Completion<TeamLogos> done;
        void arrived() {
            if (--left == 0) done(Outcome<TeamLogos>(std::move(logos)));
        }
    };
    auto start = [&](Completion<TeamLogos> done) {
        auto joined = std::make_shared<Joined>();
        joined->done = std::move(done);
        auto homeArrived = [joined](Outcome<std::optional<LogoFile>> logo) {
            // A failed fetch leaves its logo empty but still counts as arrived, or one bad address
            // would keep the other logo from showing.
            if (logo.ok()) joined->logos.home = std::move(logo).value();
            joined->arrived();
        };
        auto awayArrived = [joined](Outcome<std::optional<LogoFile>> logo) {
            if (logo.ok()) joined->logos.away = std::move(logo).value();
            joined->arrived();
        };
        spawn(main, std::move(home), std::move(homeArrived), stop);
        spawn(main, std::move(away), std::move(awayArrived), stop);
    };
    co_return co_await completionOf<TeamLogos>(start);
}

// The view borrows the string, so the argument has to outlive it; a temporary would leave it
// dangling.
std::optional<std::string_view> viewOf(const std::optional<std::string>& text) {
    return text ? std::optional<std::string_view>(*text) : std::nullopt;
}

constexpr const char* detailsMissing = "Saved game details are missing.";

// A stored document's revision and game record, which a reopened game needs.
std::pair<std::int64_t, nlohmann::json> savedGameOf(const std::string& document) {
    // Malformed text throws the JSON library's own exception here, while JSON that is not an
    // object has neither key and ends as detailsMissing. A revision of 4 with an empty game object
    // is accepted; a revision of "4" or 4.0 is refused.
    const nlohmann::json saved = nlohmann::json::parse(document);
    const auto revision = saved.find("revision");
    const auto game = saved.find("game");
    if (revision == saved.end() || !revision->is_number_integer() || game == saved.end() ||
        !game->is_object()) {
        throw QuelvoError(detailsMissing);
    }
    return {revision->get<std::int64_t>(), *game};
}

}  // namespace

GameLoading::GameLoading(Dependencies dependencies) : deps_(dependencies) {}

GameLoading::~GameLoading() {
    // One request reaches the running load and its logo fetches, which carry tokens of this
    // source.
    scoreTask_.request_stop();
}

void GameLoading::cancel() {
    deps_.scores.cancelScoreRefresh();
    scoreTask_.request_stop();
    // A stop request cannot be withdrawn, so the next load needs a fresh source; the renewed
    // revision turns away a load that still holds the old one.
    scoreTask_ = std::stop_source();
    deps_.broadcast.renewSessionRevision();
}

void GameLoading::load(std::string code, std::optional<QuelvoOrganizationScope> scope) {
    deps_.scores.scopeTo(scope);
    cancel();
    // Read after cancel, which renews it; taken earlier, the new load would carry an outdated
    // revision and drop its own reply at the first check.
    const Uuid revision = deps_.broadcast.sessionRevision();
    resetForLoad();
    const std::stop_token stop = scoreTask_.get_token();
    // The outcome is ignored because run reports a failed resolve itself and carries on past
    // missing branding.
    spawn(
        deps_.main, run(std::move(code), std::move(scope), revision, stop), [](Outcome<void>) {},
        stop);
}

// A game that is neither an accepted private broadcast nor a private fixture is ignored without a
// notice.
void GameLoading::openOrganizationGame(const QuelvoOrganizationScope& scope,
                                       const QuelvoOrganizationGame& game) {
    if (QuelvoPrivateBroadcast::accepts(scope, game, deps_.info)) {
        // run reads this id back as privateBroadcastGameID, so it is set before the load starts.
        deps_.scores.choosePrivateGame(*game.liveGameId);
        loadGame(scope);
    } else if (auto fixture = QuelvoScoringRehearsal::privateFixture(scope, game, deps_.info)) {
        openScoringRehearsal(std::move(fixture));
    }
}

void GameLoading::openScoringRehearsal(std::optional<QuelvoScoringRehearsal> rehearsal) {
    // Noted before the fallback fills in the current rehearsal, which would otherwise pass for a
    // private one.
    const bool isPrivate = rehearsal.has_value();
    if (!rehearsal) rehearsal = deps_.rehearsals.current();
    if (!rehearsal || !deps_.features.embeddedScoring || deps_.relaySetup.testMode() ||
        deps_.broadcast.hasLoadedSession() || !deps_.reset.allowed()) {
        return;
    }
    const EngineStatus& engine = deps_.program.status().get();
    if (engine.running || engine.recording || deps_.output.publisherStatus()->active()) return;
    deps_.reset.clear();
    deps_.rehearsal.open(*rehearsal, isPrivate);
}

void GameLoading::loadGame(std::optional<QuelvoOrganizationScope> privateScope) {
    if (deps_.checks.assignmentLocked() || deps_.program.busy().get() ||
        deps_.broadcast.adHocSession().get() || deps_.broadcast.scoringRehearsalSelected().get()) {
        deps_.notice.post("Stop publishing and finalize recording before changing games.");
        return;
    }
    deps_.output.renewStartToken();
    // The broadcast this load replaces takes its notices with it.
    deps_.notices.clearBroadcastNotices();
    std::string code = text::trimmed(deps_.broadcast.gameCode().get());
    // A private scope goes past the relay test and the sample, since its game is found by id and a
    // code left in the field does not choose it.
    if (!privateScope && deps_.relaySetup.testMode()) {
        deps_.relay.load(code);
        return;
    }
    if (!privateScope && code == GameService::sampleBroadcastCode) {
        loadSample();
        return;
    }
    load(std::move(code), std::move(privateScope));
}

void GameLoading::loadSample() {
    try {
        // createAdHoc refuses by throwing; the exceptions end here because loadGame reports
        // through notices.
        createAdHoc(AdHocBroadcast::demo());
    } catch (const QuelvoError& error) {
        deps_.notice.post(error.message());
    } catch (const std::exception&) {
        deps_.notice.post("Reset the current broadcast before loading the sample.");
    }
}

void GameLoading::createAdHoc(const AdHocBroadcast& adHoc) {
    // The demo stays open to builds without the ad-hoc feature, as the sample code leads here.
    if (!deps_.features.adHoc && !adHoc.isDemo()) {
        throw QuelvoError("Use a game code in this field release. Ad-hoc setup is not enabled.");
    }
    // Both refusals come ahead of reset.clear, so a throw from them leaves the current broadcast
    // untouched.
    if (deps_.relaySetup.testMode() || !deps_.reset.allowed() ||
        deps_.broadcast.hasLoadedSession()) {
        throw QuelvoError(
            "Reset the existing broadcast first. Stop output, recording and program before "
            "resetting.");
    }
    deps_.reset.clear();
    const std::optional<std::string> localGame = deps_.localScoring.localGameOf(adHoc);
    std::optional<std::string> knownBy;
    if (adHoc.isDemo()) knownBy = std::string(GameService::sampleBroadcastCode);
    deps_.broadcast.loadAdHoc(adHoc, std::move(knownBy));
    deps_.content.loadScoreboardColors(scoreboardColorsOf(adHoc));
    deps_.content.setScoreboard(scoreboardOf(adHoc));
    if (adHoc.isSportsEvent()) deps_.content.applyInitialScoreboardVisibility();
    deps_.scores.setScoreStatus(adHoc.isDemo()
                                    ? "Sample scores \u2014 edit locally with Simple scoreboard"
                                    : "Manual scoreboard \u2014 update scores in Quelvo");
    if (localGame) {
        deps_.localScoring.scoreLocally(adHoc.id());
        // A document that yields no LocalSavedGame still leaves the game scored locally, just
        // without restored scores.
        if (const std::optional<LocalSavedGame> saved = LocalSavedGame::read(*localGame)) {
            deps_.localScoring.acceptSavedGame(*saved);
        }
    }
    // An ad-hoc broadcast records an empty code, and a missing watch address becomes an empty
    // string.
    deps_.engine.setRecordingGame(RecordingManifest::GameIdentity{
        adHoc.id(), "", adHoc.title(), adHoc.watchURL() ? adHoc.watchURL()->text() : ""});
}

void GameLoading::resumeLocalScoring(const Uuid& gameID, const LocalScoringDestination& destination,
                                     bool startFresh,
                                     std::optional<std::int64_t> expectedRevision) {
    // These conditions overlap those of createAdHoc, but are tested here because freshCopy makes
    // its copy ahead of that call.
    if (!deps_.localScoring.localScoringAvailable() || deps_.relaySetup.testMode() ||
        !deps_.reset.allowed() || deps_.broadcast.hasLoadedSession()) {
        throw QuelvoError("Finish the current broadcast before opening a saved local game.");
    }
    LocalScoringStore& store = deps_.localScoring.scoringStore();
    auto [revision, game] = savedGameOf(store.read(gameID));
    // With 7 expected and 8 stored the call is refused; without an expected revision, whatever is
    // stored is accepted.
    if (expectedRevision && *expectedRevision != revision) {
        throw QuelvoError(
            "The saved score changed. Reopen the saved-game selection to see its latest state.");
    }
    const StreamingEndpoints endpoints = StreamingEndpoints::fromInfo(deps_.info);
    // The destination is checked before a fresh copy is made, so a bad one leaves no copy.
    destination.broadcast(game, deps_.wallClock, endpoints);
    // From here on `game` is the copy's record, so the broadcast is built again from it and not
    // from the checked original.
    if (startFresh) game = savedGameOf(store.freshCopy(gameID, revision)).second;
    createAdHoc(destination.broadcast(game, deps_.wallClock, endpoints));
    deps_.notices.post(NoticeSource::localScoring,
                       startFresh
                           ? "Fresh scoring is ready. The original game history and recordings "
                             "were kept."
                           : "Saved scores restored. Run checks before sending a new broadcast.");
}

void GameLoading::forgetGame() {
    deps_.broadcast.forgetGame();
    deps_.scores.forgetGame();
}

void GameLoading::resetForLoad() {
    deps_.banner.resetBanner();
    deps_.youtube.resetYouTubeControl();
    deps_.output.forgetBroadcast();
    deps_.youtube.forgetEnd();
    deps_.program.forgetArchive();
    forgetGame();
    deps_.content.loadScoreboardColors(ScoreboardColors());
    brandingStatus_.assign("Loading opponent branding\u2026");
    deps_.engine.setRecordingGame(std::nullopt);
    // Switches off a copy of the current scoreboard, so its other settings stay as they were.
    Scoreboard hidden = deps_.content.scoreboard().get();
    hidden.enabled = false;
    deps_.content.setScoreboard(std::move(hidden));
    // Stays true until run has dealt with the logos or failed ends the load; a run replaced by a
    // newer load leaves it alone, as that load has set it again.
    gameLoading_.assign(true);
    deps_.notice.clear();
    deps_.checks.reset(PreflightChecks::checksPending);
    deps_.scores.setScoreStatus("Loading\u2026");
}

// After each await the frame's stop token is read before anything of the model.
Task<void> GameLoading::run(std::string code, std::optional<QuelvoOrganizationScope> scope,
                            Uuid revision, std::stop_token stop) {
    Outcome<GameSession> resolved = co_await outcomeOf(GameLoaders::resolveBroadcast(
        deps_.loaders, code, scope, deps_.scores.privateBroadcastGameID()));
    // Asked before the outcome is looked at, so the failure of a replaced load posts no notice
    // over the new one.
    if (!deps_.broadcast.isCurrent(revision, stop)) co_return;
    if (!resolved.ok()) {
        failed(resolved.error(), scope.has_value());
        co_return;
    }
    GameSession session = std::move(resolved).value();
    show(session, code, scope.has_value());
    // Another organization's broadcast gets no directory, unless it publishes to NFHS.
    const bool directory = !scope || scope->binding.resourceId == organization::fixtureSchoolID ||
                           session.destination.provider() == BroadcastProvider::nfhs;
    if (directory && session.sports && session.sports->schoolId) {
        co_await brandSchool(*session.sports->schoolId, revision, stop);
        // brandSchool returns early when its load is outdated but cannot end this coroutine, so
        // the check is repeated here.
        if (!deps_.broadcast.isCurrent(revision, stop)) co_return;
    }
    // Called without a directory too, since it then replaces the loading text in the branding
    // status.
    co_await brandOpponent(session.game.id, directory, revision, stop);
    if (!deps_.broadcast.isCurrent(revision, stop)) co_return;
    // Comes after both brandings, whose logo addresses it reads from the score loop.
    co_await fetchLogos(session.game, revision, stop);
    if (!deps_.broadcast.isCurrent(revision, stop)) co_return;
    deps_.scores.applyLiveScore(false);
    // Loading ends ahead of follow, whose await would otherwise hold the flag up for as long as it
    // runs.
    gameLoading_.assign(false);
    co_await deps_.scores.follow(std::move(session), std::move(scope), stop);
}

void GameLoading::show(const GameSession& session, const std::string& code, bool privateGame) {
    std::optional<std::string> knownBy;
    if (privateGame) knownBy = session.game.broadcastCode.value_or("");
    deps_.broadcast.loadGame(session, std::move(knownBy));
    deps_.scores.showGame(session.game);
    // The reply's code goes first and the typed one fills in: typing ABC with no code in the reply
    // records ABC.
    deps_.engine.setRecordingGame(
        RecordingManifest::GameIdentity{session.game.id, session.game.broadcastCode.value_or(code),
                                        session.title(), session.watchURL.text()});
    deps_.content.setScoreboard(scoreboardOf(session.game, session.label(), true, false));
    // resetForLoad hid the scoreboard; this follows setScoreboard so that the new scoreboard does
    // not replace the visibility chosen here.
    deps_.content.applyInitialScoreboardVisibility();
}

// Neither request can end the load: failed branding is skipped and failed colors fall back to the
// defaults.
Task<void> GameLoading::brandSchool(Uuid schoolID, Uuid revision, std::stop_token stop) {
    auto branding = co_await outcomeOf(deps_.loaders.schoolBranding(schoolID));
    if (!deps_.broadcast.isCurrent(revision, stop)) co_return;
    if (branding.ok()) deps_.scores.brandSchool(std::move(branding).value());
    auto colors = co_await outcomeOf(deps_.loaders.schoolColors(schoolID));
    if (!deps_.broadcast.isCurrent(revision, stop)) co_return;
    deps_.content.loadScoreboardColors(colors.ok() ? scoreboardColorsOf(colors.value())
                                                   : ScoreboardColors());
}

Task<void> GameLoading::brandOpponent(Uuid gameID, bool directory, Uuid revision,
                                      std::stop_token stop) {
    std::optional<GameBranding> branding;
    // Not asking and a failed request end alike, with no branding and the status "directory
    // unavailable".
    if (directory) {
        auto reply = co_await outcomeOf(deps_.loaders.branding(gameID));
        if (!deps_.broadcast.isCurrent(revision, stop)) co_return;
        if (reply.ok()) branding = std::move(reply).value();
    }
    if (!branding) {
        brandingStatus_.assign("Game branding \u00B7 directory unavailable");
        co_return;
    }
    auto opponent = branding->opponentFor(gameID);
    // An opponent named Lions at revision 3 reads "Directory: Lions · v3".
    brandingStatus_.assign(opponent ? "Directory: " + opponent->name + " \u00B7 v" +
                                          std::to_string(opponent->revision)
                                    : "Game branding \u00B7 no approved directory match");
    deps_.scores.brandOpponent(std::move(opponent));
}

// Not a coroutine itself: the game and branding references are read before it returns, so they
// need not outlive the fetches.
Task<GameLoading::TeamLogos> GameLoading::fetchTeamLogos(
    Executor& main, const GameLoaders& loaders, const LiveGame& game,
    const std::optional<SchoolBroadcastBranding>& school,
    const std::optional<OpponentBranding>& opponent, std::stop_token stop) {
    // A matched opponent decides alone: if it has no logo address, the game's own is not tried and
    // the candidate list is empty.
    const std::optional<std::string>& awayURL = opponent ? opponent->logoUrl : game.opponentLogoUrl;
    auto home = loaders.logo(SchoolBroadcastBranding::logoCandidates(
        viewOf(game.team.logoUrl), school ? viewOf(school->logoUrl) : std::nullopt));
    // The away logo is one address, fetched as written.
    auto away = loaders.logo(awayURL ? std::vector{*awayURL} : std::vector<std::string>{});
    return fetchBoth(main, std::move(home), std::move(away), std::move(stop));
}

Task<void> GameLoading::fetchLogos(LiveGame game, Uuid revision, std::stop_token stop) {
    // A reference into the score loop's branding, used again after the await; the isCurrent check
    // comes first, so a replaced load does not judge its logos by the next game's opponent.
    const LiveScoreLoop::Branding& branding = deps_.scores.branding();
    const auto& opponent = branding.opponent;
    TeamLogos logos =
        co_await fetchTeamLogos(deps_.main, deps_.loaders, game, branding.school, opponent, stop);
    if (!deps_.broadcast.isCurrent(revision, stop)) co_return;
    // True just for a logo address the directory gave and the fetch could not deliver; worked out
    // before the logos are handed over.
    const bool directoryLogoMissing = opponent && opponent->logoUrl && !logos.away;
    deps_.scores.showLogos(std::move(logos.home), std::move(logos.away));
    if (directoryLogoMissing) {
        // Adds to the text that brandOpponent set, as in "Directory: Lions · v3 · logo
        // unavailable, using avatar".
        brandingStatus_.assign(brandingStatus_.get() + " \u00B7 logo unavailable, using avatar");
    }
}

void GameLoading::failed(const std::exception_ptr& error, bool scoped) {
    gameLoading_.assign(false);
    deps_.scores.setScoreStatus("Not connected");
    brandingStatus_.assign("");
    // Rethrown to get the type back: a QuelvoError brings its own message, while other errors get
    // a general one chosen by `scoped`.
    try {
        std::rethrow_exception(error);
    } catch (const QuelvoError& quelvo) {
        deps_.notice.post(quelvo.message());
    } catch (...) {
        deps_.notice.post(scoped ? couldNotLoadPrivate : couldNotLoad);
    }
}

}  // namespace quelvo
