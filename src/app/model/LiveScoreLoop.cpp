/*
 * Reads the loaded game's score repeatedly and turns each outcome into the board, the status line
 * and the counters. Both follow and requestScoreRefresh lead to refreshLiveScore, which passes its
 * result to settle and from there to accept or fail, and both of these finish in applyLiveScore.
 * scoreReadTask_ marks a read in flight, scoreReadID_ says which read may still write, and the
 * session revision says whether its broadcast is still the loaded one. Branding is stored apart
 * from the game and laid over the board whenever it is rebuilt.
 */
#include "model/LiveScoreLoop.hpp"

#include <string>
#include <utility>

#include "graphics/GameScoreboard.hpp"

namespace quelvo {

LiveScoreLoop::LiveScoreLoop(Dependencies dependencies) : deps_(dependencies) {}

// A manual refresh that resumes after this finds its token triggered and returns without reading a
// member. follow runs on its caller's token, which is not triggered here.
LiveScoreLoop::~LiveScoreLoop() {
    manualRefreshes_.request_stop();
    if (scoreReadTask_) scoreReadTask_->request_stop();
}

namespace {

// The assignment as it stands now, accepted only while it still publishes the same way.
Task<LiveGame> reresolve(GameLoaders loaders, GameSession session, QuelvoOrganizationScope scope,
                         Uuid gameID) {
    // The arguments were taken by value, so the coroutine keeps its own loaders and session while
    // it waits here.
    const GameSession now = co_await GameLoaders::resolveBroadcast(
        loaders, session.game.broadcastCode.value_or(""), std::move(scope), gameID);
    // Identity is tested first, so a different game is reported as wrongGame even when its
    // destination differs too.
    if (now.game.id != session.game.id) throw ScoreUpdateFailure(ScoreUpdateIssue::wrongGame);
    if (!(now.destination == session.destination) ||
        now.watchURL.text() != session.watchURL.text() || !(now.nfhs == session.nfhs)) {
        throw ScoreUpdateFailure(ScoreUpdateIssue::assignmentChanged);
    }
    co_return now.game;
}

}  // namespace

Task<void> LiveScoreLoop::follow(GameSession session, std::optional<QuelvoOrganizationScope> scope,
                                 std::stop_token stop) {
    while (!stop.stop_requested()) {
        // The wait comes before the read, so the gap counts from the end of the last one: a read
        // that takes 2 s puts the next start 5 s after the previous start.
        co_await sleepFor(readGap);
        co_await refreshLiveScore(session, scope, stop);
    }
}

Task<LiveGame> LiveScoreLoop::readScore(const GameSession& session,
                                        const std::optional<QuelvoOrganizationScope>& scope) const {
    // Without a scope the score is fetched by game ID alone. With one the whole assignment is
    // resolved again, so a changed destination fails the read instead of yielding a score.
    if (!scope) return deps_.loaders.score(session.game.id);
    return reresolve(deps_.loaders, session, *scope, privateBroadcastGameID_);
}

// Past each await only the frame's own values are read until `stop` says the owner still runs.
Task<void> LiveScoreLoop::refreshLiveScore(GameSession session,
                                           std::optional<QuelvoOrganizationScope> scope,
                                           std::stop_token stop) {
    const auto& loaded = deps_.broadcast.gameSession().get();
    // A second read is turned away, not queued. When follow and a manual refresh overlap, the
    // later one returns at once and the loop tries again after its next gap.
    if (deps_.gameLoading.get() || scoreReadTask_ || !loaded ||
        loaded->game.id != session.game.id) {
        co_return;
    }
    // The revision tells whether the broadcast was replaced during the wait, the read ID whether
    // this read was cancelled or superseded. Both are needed, since cancelScoreRefresh clears the
    // ID without touching the revision.
    const Uuid revision = deps_.broadcast.sessionRevision();
    const Uuid readID = Uuid::random();
    scoreReadID_ = readID;
    std::stop_source& readStop = scoreReadTask_.emplace();
    refreshingScore_.assign(true);
    const Nanoseconds started = countReadStart(scope ? ScoreUpdateDiagnostics::Route::approvedSchool
                                                     : ScoreUpdateDiagnostics::Route::publicScore);

    Task<LiveGame> reading = readScore(session, scope);
    Executor& main = deps_.main;
    auto start = [&](Completion<Outcome<LiveGame>> done) {
        // The outcome is wrapped in a second, successful one, so a failed read comes out of the
        // await as a value for settle to classify.
        auto deliver = [done](Outcome<LiveGame> outcome) {
            done(Outcome<Outcome<LiveGame>>(std::move(outcome)));
        };
        spawn(main, std::move(reading), std::move(deliver), readStop.get_token());
    };
    Outcome<LiveGame> outcome = co_await completionOf<Outcome<LiveGame>>(start);
    // Must come before any member is read, as the object may be gone once stop is triggered. The
    // in-flight marks stay set on this path until cancelScoreRefresh clears them.
    if (stop.stop_requested()) co_return;
    if (deps_.broadcast.sessionRevision() == revision && scoreReadID_ == readID) {
        settle(session, std::move(outcome), started);
    }
    finishRead(readID);
}

void LiveScoreLoop::settle(const GameSession& session, Outcome<LiveGame> outcome,
                           Nanoseconds started) {
    // A read can succeed and still carry another game's ID; it then counts as a failure and its
    // score is not shown.
    if (!outcome.ok()) {
        fail(session, classify(outcome.error()), started);
    } else if (outcome.value().id != session.game.id) {
        fail(session, ScoreUpdateIssue::wrongGame, started);
    } else {
        accept(session, std::move(outcome).value(), started);
    }
}

void LiveScoreLoop::accept(const GameSession& session, LiveGame game, Nanoseconds started) {
    // Counted while game still holds its value, before the move below. This board is built as
    // enabled and not stale whatever the operator's switch says, so the trace records what was
    // received.
    countSuccess(scoreboardOf(game, session.label(), true, false), started);
    // applyLiveScore draws from latestGame_, so the game has to be stored first.
    showGame(std::move(game));
    applyLiveScore(false);
}

void LiveScoreLoop::showGame(LiveGame game, std::string status) {
    latestGame_.assign(std::move(game));
    markScoreApplied();
    scoreStatus_.assign(std::move(status));
}

void LiveScoreLoop::forgetGame() {
    latestGame_.assign(std::nullopt);
    forgetLastScore();
    forgetBranding();
}

Nanoseconds LiveScoreLoop::countReadStart(ScoreUpdateDiagnostics::Route route) {
    const Nanoseconds started = deps_.main.clock().now();
    scoreReadStartedUptime_ = started;
    // An attempt whose result is dropped ends as neither success nor failure, so attempts can
    // exceed the sum of the two.
    ++diagnostics_.attempts;
    diagnostics_.route = route;
    return started;
}

void LiveScoreLoop::countSuccess(const Scoreboard& received, Nanoseconds started) {
    if (deps_.scoreboardDiagnostics) receivedScoreboardValues_ = traceValuesOf(received);
    ++diagnostics_.successes;
    // Only the run of failures ends here; the total and lastFailure survive. After three misses
    // and a hit, failures is 3 and consecutiveFailures is 0.
    diagnostics_.consecutiveFailures = 0;
    diagnostics_.delayed = false;
    scoreLastSuccessUptime_ = deps_.main.clock().now();
    diagnostics_.lastSuccessAt = deps_.wallClock.now();
    diagnostics_.lastRequestMS = millisecondsSince(started);
}

void LiveScoreLoop::countFailure(ScoreUpdateIssue issue, Nanoseconds started) {
    ++diagnostics_.failures;
    ++diagnostics_.consecutiveFailures;
    diagnostics_.delayed = true;
    diagnostics_.lastFailure = issue;
    diagnostics_.lastRequestMS = millisecondsSince(started);
}

void LiveScoreLoop::fail(const GameSession& session, ScoreUpdateIssue issue, Nanoseconds started) {
    countFailure(issue, started);
    scoreStatus_.assign("Score updates delayed \u2014 " + std::string(issueText(issue)) +
                        ". Retrying automatically; Refresh scores to retry now.");
    // The last good score is kept through failures, and the session's own game fills in only when
    // there is none. markScoreApplied is not called, so the score goes on ageing towards
    // scoreFreshness.
    if (!latestGame_.get()) latestGame_.assign(session.game);
    applyLiveScore(true);
}

void LiveScoreLoop::finishRead(const Uuid& readID) {
    // A cancelled read that comes back late finds its ID gone or replaced, and must leave a newer
    // read's marks alone.
    if (scoreReadID_ != readID) return;
    scoreReadTask_.reset();
    scoreReadID_.reset();
    refreshingScore_.assign(false);
    scoreReadStartedUptime_.reset();
}

std::int64_t LiveScoreLoop::millisecondsSince(Nanoseconds started) const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(deps_.main.clock().now() - started)
        .count();
}

void LiveScoreLoop::applyLiveScore(bool stale) {
    const auto& game = latestGame_.get();
    const auto& session = deps_.broadcast.gameSession().get();
    // A game alone is not enough: it needs a loaded session or a selected rehearsal behind it,
    // otherwise the board is left as it is.
    if (!game || (!session && !deps_.broadcast.scoringRehearsalSelected().get())) return;
    const std::string label = session ? session->label() : game->sport + " \u00B7 TEST";
    Scoreboard board = scoreboardOf(*game, label, deps_.content.scoreboard()->enabled, stale);
    if (branding_.opponent) applyBranding(*branding_.opponent, board);
    if (branding_.school) board.home = branding_.school->displayName(board.home);
    // Both logos are assigned even when none is set, so they replace whatever the steps above left
    // on the board.
    board.homeLogo = branding_.homeLogo;
    board.awayLogo = branding_.awayLogo;
    deps_.content.setScoreboard(std::move(board));
}

std::string LiveScoreLoop::broadcastTitle() const {
    const BroadcastState& b = deps_.broadcast;
    // The order decides when several are set: a rehearsal wins over an ad-hoc broadcast, that over
    // a loaded game, and a relay comes last.
    if (b.scoringRehearsalSelected().get()) {
        const auto& game = latestGame_.get();
        if (!game) return "Local scoring rehearsal";
        return game->team.name + " vs " + game->opponent + " · Scoring rehearsal";
    }
    if (b.adHocSession().get()) return b.adHocSession().get()->title();
    if (b.gameSession().get()) return b.gameSession().get()->title();
    if (b.relaySession().get()) return b.relaySession().get()->title;
    return "";
}

Task<GameSession> LiveScoreLoop::resolveAgain(const GameSession& session) const {
    return GameLoaders::resolveBroadcast(deps_.loaders, session.game.broadcastCode.value_or(""),
                                         privateBroadcastScope_, privateBroadcastGameID_);
}

void LiveScoreLoop::showLogos(std::optional<LogoFile> home, std::optional<LogoFile> away) {
    branding_.homeLogo = std::move(home);
    branding_.awayLogo = std::move(away);
}

void LiveScoreLoop::markScoreApplied() {
    lastScoreAt_ = deps_.wallClock.now();
    lastScoreUptime_ = deps_.main.clock().now();
}

void LiveScoreLoop::forgetLastScore() {
    lastScoreAt_.reset();
    lastScoreUptime_.reset();
}

bool LiveScoreLoop::lastScoreFresh() const {
    // A score applied at 100 s is fresh at 114 s and no longer at 115 s. With no score applied the
    // answer is false.
    return lastScoreUptime_ && deps_.main.clock().now() - *lastScoreUptime_ < scoreFreshness;
}

bool LiveScoreLoop::canRefreshScore() const {
    return deps_.broadcast.gameSession().get() && !deps_.gameLoading.get() &&
           !refreshingScore_.get();
}

void LiveScoreLoop::requestScoreRefresh() {
    if (!canRefreshScore()) return;
    const std::stop_token stop = manualRefreshes_.get_token();
    // Session, scope and revision are captured now and the revision is compared when manualRefresh
    // starts, so a request overtaken by a change of broadcast reads nothing.
    spawn(
        deps_.main,
        manualRefresh(*deps_.broadcast.gameSession().get(), privateBroadcastScope_,
                      deps_.broadcast.sessionRevision(), stop),
        [](Outcome<void>) {}, stop);
}

Task<void> LiveScoreLoop::manualRefresh(GameSession session,
                                        std::optional<QuelvoOrganizationScope> scope, Uuid revision,
                                        std::stop_token stop) {
    if (stop.stop_requested() || deps_.broadcast.sessionRevision() != revision) co_return;
    co_await refreshLiveScore(std::move(session), std::move(scope), stop);
}

// Clearing the ID is what disowns the read, which may still come back after the stop request, and
// a new read can start at once. The latest game, the status line and the age of the last score are
// kept.
void LiveScoreLoop::cancelScoreRefresh() {
    if (scoreReadTask_) scoreReadTask_->request_stop();
    scoreReadTask_.reset();
    scoreReadID_.reset();
    refreshingScore_.assign(false);
    scoreReadStartedUptime_.reset();
    scoreLastSuccessUptime_.reset();
    receivedScoreboardValues_.reset();
    diagnostics_ = ScoreUpdateDiagnostics();
}

}  // namespace quelvo
