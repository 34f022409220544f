/*
 * Runs a local rehearsal from its selection to its last score. Opening it sets up the window and
 * spawns one task, which shows a first score, brands the board and then keeps polling. Every read
 * passes through the same loader, which counts it for the diagnostics and refuses another game's
 * score. The session revision and stop token taken at the start travel through the coroutines, so
 * that a resumed frame can tell whether its rehearsal still holds.
 */
#include "model/ScoringRehearsalLoop.hpp"

#include <string>
#include <utility>

#include "base/QuelvoError.hpp"
#include "games/BroadcastSport.hpp"
#include "graphics/GameScoreboard.hpp"
#include "model/GameLoading.hpp"
#include "model/TaskOutcome.hpp"
#include "relay/RelayPairingError.hpp"

namespace quelvo {

namespace {

std::optional<BroadcastSport> sportOfLabel(std::string label) {
    for (char& c : label) {
        if (c == '-') c = '_';
    }
    return matchingBroadcastSport(label);
}

// The private fixture's read where this laptop has no organization access.
Task<LiveGame> withoutApproval() {
    throw RelayPairingFailure(RelayPairingError::unauthorized);
    // Makes this function a coroutine, so the failure travels in the returned task. As a plain
    // function it would throw while `loadScore` is still building the argument of `outcomeOf`, and
    // the failure would go uncounted.
    co_return LiveGame();
}

}  // namespace

ScoringRehearsalLoop::ScoringRehearsalLoop(Dependencies dependencies) : deps_(dependencies) {}

ScoringRehearsalLoop::~ScoringRehearsalLoop() {
    scoreTask_.request_stop();
}

bool ScoringRehearsalLoop::matches(const LiveGame& game, const QuelvoScoringRehearsal& rehearsal) {
    return game.id == rehearsal.gameID &&
           matchingBroadcastSport(game.sport) == sportOfLabel(rehearsal.sportLabel());
}

void ScoringRehearsalLoop::open(const QuelvoScoringRehearsal& rehearsal, bool isPrivate) {
    // `acceptScore` checks each game against `rehearsals.current()`, so the choice has to be in
    // place before the task starts. Forgetting the private rehearsal makes `current()` fall back
    // to the configured one.
    if (isPrivate) {
        deps_.rehearsals.choosePrivate(rehearsal);
    } else {
        deps_.rehearsals.forgetPrivate();
    }
    deps_.scores.brandOpponent(std::nullopt);
    deps_.broadcast.selectScoringRehearsal();
    deps_.window.show(Sheet::scorekeeper);
    deps_.loading.setGameLoading(true);
    deps_.scores.setScoreStatus(loading);
    // Has to come before the token is taken: it stops the previous task and installs a new stop
    // source. A token taken earlier would already be stopped.
    cancel();
    const std::stop_token stop = scoreTask_.get_token();
    // The outcome can be ignored because `run` handles a failed first score itself.
    spawn(
        deps_.main, run(rehearsal, deps_.broadcast.sessionRevision(), stop), [](Outcome<void>) {},
        stop);
}

void ScoringRehearsalLoop::acceptScore(LiveGame game) {
    const auto& rehearsal = deps_.rehearsals.current();
    if (!deps_.broadcast.scoringRehearsalSelected().get() || !rehearsal ||
        !matches(game, *rehearsal)) {
        throw QuelvoError(notThisGame);
    }
    // Read before `showGame` hands over the new game. Only the first score switches the scoreboard
    // on; later reads leave `enabled` alone, so a board hidden in the meantime stays hidden.
    const bool first = !deps_.scores.latestGame().get();
    deps_.scores.showGame(std::move(game), connected);
    if (first) {
        Scoreboard shown = deps_.content.scoreboard().get();
        shown.enabled = true;
        deps_.content.setScoreboard(std::move(shown));
    }
    deps_.scores.applyLiveScore(false);
}

void ScoringRehearsalLoop::clear() {
    // Without a selected rehearsal nothing is touched, neither the private choice nor the
    // scorekeeper window.
    if (!deps_.broadcast.scoringRehearsalSelected().get()) return;
    deps_.broadcast.leaveScoringRehearsal();
    deps_.rehearsals.forgetPrivate();
    deps_.window.close(Sheet::scorekeeper);
}

// A requested stop cannot be withdrawn, so the next task needs a new source. Tokens already handed
// out stay tied to the old one and remain stopped.
void ScoringRehearsalLoop::cancel() {
    scoreTask_.request_stop();
    scoreTask_ = std::stop_source();
}

// After each await the frame's stop token is read before anything of the model.
Task<void> ScoringRehearsalLoop::run(QuelvoScoringRehearsal rehearsal, Uuid revision,
                                     std::stop_token stop) {
    // The failure is held as a value so that the session check comes first: a replaced rehearsal
    // ends quietly instead of closing the scorekeeper of its successor. An exception from
    // `acceptScore` or from the branding also counts as a failed first score.
    const Outcome<void> first = co_await outcomeOf(showFirstScore(rehearsal, revision, stop));
    if (!deps_.broadcast.isCurrent(revision, stop)) co_return;
    if (!first.ok()) {
        leaveAfterFailure();
        co_return;
    }
    co_await follow(std::move(rehearsal), revision, stop);
}

Task<void> ScoringRehearsalLoop::showFirstScore(QuelvoScoringRehearsal rehearsal, Uuid revision,
                                                std::stop_token stop) {
    LiveGame game = co_await loadScore(rehearsal, revision, stop);
    if (!deps_.broadcast.isCurrent(revision, stop)) co_return;
    // Passes a copy, since the game is still needed for the recording's identity and for the
    // logos.
    acceptScore(game);
    deps_.engine.setRecordingGame(
        RecordingManifest::GameIdentity{game.id, "", deps_.scores.broadcastTitle(), ""});
    // Loading ends before the branding starts, so slow logos do not hold back the score.
    deps_.loading.setGameLoading(false);
    co_await brand(std::move(rehearsal), std::move(game), revision, stop);
}

Task<void> ScoringRehearsalLoop::brand(QuelvoScoringRehearsal rehearsal, LiveGame game,
                                       Uuid revision, std::stop_token stop) {
    std::optional<SchoolBroadcastBranding> school;
    // The private test school has no branding of its own.
    if (!rehearsal.isPrivateFixture()) {
        auto reply =
            co_await outcomeOf(deps_.loaders.schoolBranding(rehearsal.scope.binding.resourceId));
        if (!deps_.broadcast.isCurrent(revision, stop)) co_return;
        // A failed branding request is not an error here; the board goes on without school
        // branding.
        if (reply.ok()) school = std::move(reply).value();
    }
    deps_.scores.brandSchool(school);
    const std::optional<OpponentBranding> noDirectory;
    Task<GameLoading::TeamLogos> fetching =
        GameLoading::fetchTeamLogos(deps_.main, deps_.loaders, game, school, noDirectory, stop);
    GameLoading::TeamLogos logos = co_await std::move(fetching);
    if (!deps_.broadcast.isCurrent(revision, stop)) co_return;
    deps_.scores.showLogos(std::move(logos.home), std::move(logos.away));
    deps_.scores.applyLiveScore(false);
}

Task<void> ScoringRehearsalLoop::follow(QuelvoScoringRehearsal rehearsal, Uuid revision,
                                        std::stop_token stop) {
    while (!stop.stop_requested()) {
        // The wait comes first because `run` has just shown a score. The gap starts when a read
        // has ended, so reads that take 2 s begin about 5 s apart.
        co_await sleepFor(readGap);
        Outcome<LiveGame> read = co_await outcomeOf(loadScore(rehearsal, revision, stop));
        if (!deps_.broadcast.isCurrent(revision, stop)) co_return;
        if (read.ok()) {
            try {
                acceptScore(std::move(read).value());
                // Skips the delayed status below, which serves both a failed read and a game that
                // `acceptScore` refused. Failures do not end the loop, and the next good read sets
                // the connected status again.
                continue;
            } catch (const QuelvoError&) {
            }
        }
        deps_.scores.setScoreStatus(delayed);
        deps_.scores.applyLiveScore(true);
    }
}

Task<LiveGame> ScoringRehearsalLoop::loadScore(QuelvoScoringRehearsal rehearsal, Uuid revision,
                                               std::stop_token stop) {
    const Nanoseconds started = deps_.scores.countReadStart(
        rehearsal.isPrivateFixture() ? ScoreUpdateDiagnostics::Route::approvedSchool
                                     : ScoreUpdateDiagnostics::Route::publicScore);
    Outcome<LiveGame> read = co_await outcomeOf(readScore(rehearsal));
    // After a change of session the read is dropped without `countReadEnd`, so the new session's
    // counts stay untouched. A stop within the same session still closes the count before it
    // cancels.
    if (deps_.broadcast.sessionRevision() != revision) throw TaskCancelled();
    deps_.scores.countReadEnd();
    if (stop.stop_requested()) throw TaskCancelled();
    // Turns a wrong game into a failed read before the counting, so it is recorded as a failure
    // and not as a success.
    if (read.ok() && !matches(read.value(), rehearsal)) {
        read = Outcome<LiveGame>(
            std::make_exception_ptr(ScoreUpdateFailure(ScoreUpdateIssue::wrongGame)));
    }
    if (read.ok()) {
        deps_.scores.countSuccess(scoreboardOf(read.value(), "", true, false), started);
    } else {
        deps_.scores.countFailure(classify(read.error()), started);
    }
    co_return std::move(read).value();
}

// Not a coroutine itself: it hands on the task of the chosen source. An empty `approvedScore`
// loader gives a task that fails as unauthorized.
Task<LiveGame> ScoringRehearsalLoop::readScore(const QuelvoScoringRehearsal& rehearsal) const {
    if (!rehearsal.isPrivateFixture()) return deps_.loaders.score(rehearsal.gameID);
    if (!deps_.loaders.approvedScore) return withoutApproval();
    return deps_.loaders.approvedScore(rehearsal.scope, rehearsal.gameID);
}

// The score task needs no cancelling here, since `run` returns right after this call.
void ScoringRehearsalLoop::leaveAfterFailure() {
    deps_.loading.setGameLoading(false);
    clear();
    deps_.scores.setScoreStatus("Not connected");
    deps_.notice.post(couldNotLoad);
}

}  // namespace quelvo
