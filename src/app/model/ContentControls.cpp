/*
 * Holds the operator's choices for the scoreboard, the waiting screen and the highlights, stores
 * the lasting ones and passes them to the engine. Changes to the board, its colours and its style
 * go through sendScoreboard, which sends a styled copy and leaves the held board as it was
 * entered. togglePregame drives the waiting screen: a web page that is not ready is loaded first,
 * waitForPage watches it, and togglePregame then runs again to put it on. Choosing another screen
 * or address stops the page and takes the waiting screen off.
 */
#include "model/ContentControls.hpp"

#include <utility>

#include "base/PregameURL.hpp"
#include "base/Text.hpp"
#include "graphics/ScoreboardDefaults.hpp"
#include "model/LiveScoreLoop.hpp"
#include "model/PublishedChange.hpp"

namespace quelvo {
namespace {

constexpr const char* uppercaseKey = "quelvo.uppercaseScoreboardNames";
constexpr const char* colorKey = "quelvo.scoreboardColor";
constexpr const char* pregameScreenKey = "quelvo.pregameScreen";
constexpr const char* pregameURLKey = "quelvo.pregameURL";
constexpr const char* breakMessageKey = "quelvo.breakMessage";
constexpr const char* seedRemovedKey = "quelvo.breakURLSeedRemoved";

}  // namespace

ContentControls::ContentControls(Dependencies dependencies)
    : scoreboardPreferences_(dependencies.defaults, "quelvo"), deps_(dependencies) {
    readStoredSettings();
}

ContentControls::~ContentControls() {
    waitingTask_.request_stop();
    highlightTask_.request_stop();
}

// Only publishes the stored values and sends nothing to the engine. A missing or unusable colour
// falls back to the default one.
void ContentControls::readStoredSettings() {
    DefaultsStore& defaults = deps_.defaults;
    uppercaseScoreboardNames_.assign(defaults.boolValue(uppercaseKey).value_or(false));
    pregameScreen_.assign(storedPregameScreen(defaults.stringValue(pregameScreenKey)));
    breakMessage_.assign(storedBreakMessage(defaults.stringValue(breakMessageKey)));
    quelvoScoreboardColor_.assign(text::colorHex(defaults.stringValue(colorKey))
                                      .value_or(std::string(ScoreboardColors::quelvoDefault)));
    std::string url = defaults.stringValue(pregameURLKey).value_or("");
    // The former address is cleared only until the marker has been stored. If the operator enters
    // that same address later, it is kept.
    if (!defaults.boolValue(seedRemovedKey).value_or(false) && url == PregameURL::formerKiosk) {
        url.clear();
    }
    // Both on every start, in one write of the settings file (none once both are stored). A
    // settings file that cannot be written keeps its values, and the start goes on.
    try {
        defaults.setValues({{pregameURLKey, url}, {seedRemovedKey, true}});
    } catch (const std::exception&) {
    }
    // Stands after the catch, so a failed write still leaves the cleaned address in use for this
    // run.
    pregameURL_.assign(std::move(url));
}

void ContentControls::setScoreboard(Scoreboard board) {
    // Must be read before the assignment, which overwrites the old state. Only a change from
    // hidden to shown asks for fresh scores; updating a board already shown does not, so score
    // updates do not set off further requests.
    const bool turnedOn = board.enabled && !scoreboard_->enabled;
    scoreboard_.assign(std::move(board));
    sendScoreboard();
    if (turnedOn) scoreRefreshRequested.emit();
}

void ContentControls::clearScoreboard() {
    // Starts from an empty board, so the names, scores and logo go too, and not just the
    // visibility.
    Scoreboard cleared;
    cleared.enabled = false;
    setScoreboard(std::move(cleared));
}

void ContentControls::setScoreboardColorChoice(ScoreboardColorChoice choice) {
    scoreboardColorChoice_.assign(choice);
    sendScoreboard();
}

void ContentControls::setQuelvoScoreboardColor(const std::string& text) {
    const auto color = text::colorHex(text);
    // Text that is no colour changes nothing, neither the stored value nor the picture. What is
    // stored and shown is the form colorHex returns, not the text as typed.
    if (!color) return;
    deps_.defaults.setString(colorKey, *color);
    quelvoScoreboardColor_.assign(*color);
    sendScoreboard();
}

void ContentControls::setUppercaseScoreboardNames(bool on) {
    deps_.defaults.setBool(uppercaseKey, on);
    uppercaseScoreboardNames_.assign(on);
    sendScoreboard();
}

void ContentControls::setPregameScreen(PregameScreen screen) {
    deps_.defaults.setString(pregameScreenKey, std::string(rawValue(screen)));
    pregameScreen_.assign(screen);
    // A page loaded for the former choice must not stay on hand, and a waiting screen already on
    // the program would show the wrong content.
    deps_.pregame.stop();
    takePregameOff();
    cancelHighlightLoad();
}

void ContentControls::setPregameURL(std::string url) {
    deps_.defaults.setString(pregameURLKey, url);
    pregameURL_.assign(std::move(url));
    deps_.pregame.stop();
    takePregameOff();
}

void ContentControls::setBreakMessage(BreakMessage message) {
    deps_.defaults.setString(breakMessageKey, std::string(rawValue(message)));
    breakMessage_.assign(message);
    // Sent at once, so a new message does not wait for the waiting screen to be put on again.
    deps_.engine.setBreakMessage(message);
}

void ContentControls::setHighlightURL(std::string url) {
    // The assignment hands back the former address. Setting the same address again keeps the
    // playlist; a different one drops it, since its clips came from the old address.
    const std::string previous = highlightURL_.assign(url);
    if (previous != url) forgetHighlightPlaylist();
}

// A game session offers the team choices even when the colours are unknown, and
// scoreboardColorAvailable then says which can be used. An ad-hoc session needs at least a primary
// colour to offer them.
std::vector<ScoreboardColorChoice> ContentControls::scoreboardColorChoices() const {
    const BroadcastState& broadcast = deps_.broadcast;
    const bool teamColors =
        broadcast.gameSession().get() ||
        (broadcast.adHocSession().get() && teamScoreboardColors_->primary().has_value());
    if (teamColors) {
        return {ScoreboardColorChoice::teamOne, ScoreboardColorChoice::teamTwo,
                ScoreboardColorChoice::quelvo};
    }
    return {ScoreboardColorChoice::quelvo, ScoreboardColorChoice::neutralOne,
            ScoreboardColorChoice::neutralTwo};
}

bool ContentControls::scoreboardColorAvailable(ScoreboardColorChoice choice) const {
    if (choice == ScoreboardColorChoice::teamOne)
        return teamScoreboardColors_->primary().has_value();
    if (choice == ScoreboardColorChoice::teamTwo) {
        return teamScoreboardColors_->secondary().has_value();
    }
    return true;
}

std::optional<std::string> ContentControls::sportKey() const {
    return scoreboard_->sportPreferenceKey();
}

// The style is kept per sport, so the answer can change when the board's sport does. A stored name
// that matches no style counts as classic.
ScoreboardStyle ContentControls::scoreboardStyle() const {
    return quelvo::scoreboardStyle(scoreboardPreferences_.style(sportKey()))
        .value_or(ScoreboardStyle::classic);
}

void ContentControls::setScoreboardStyle(ScoreboardStyle style) {
    scoreboardPreferences_.setStyle(rawValue(style), sportKey());
    sendScoreboard();
    scoreboardPreferencesChanged.emit();
}

ScoreboardPlacement ContentControls::scoreboardPlacement() const {
    return quelvo::scoreboardPlacement(scoreboardPreferences_.placement(sportKey()))
        .value_or(ScoreboardPlacement::bottomLeft);
}

void ContentControls::setScoreboardPlacement(ScoreboardPlacement placement) {
    scoreboardPreferences_.setPlacement(rawValue(placement), sportKey());
    // Read back through the getter, so the engine gets the placement a later sendScoreboard would
    // also send.
    deps_.engine.setScoreboardPlacement(scoreboardPlacement());
    scoreboardPreferencesChanged.emit();
}

// Works on a copy, so turning uppercase off again brings back the names as they were entered. The
// background follows the colour choice, while the home colour is replaced only when a team colour
// is known.
Scoreboard ContentControls::styledScoreboard() const {
    Scoreboard styled = scoreboard_.get();
    styled.controllerClock = controllerClockText_.get();
    if (uppercaseScoreboardNames_.get()) {
        styled.home = text::uppercased(styled.home);
        styled.away = text::uppercased(styled.away);
    }
    styled.backgroundHex =
        teamScoreboardColors_->hex(scoreboardColorChoice_.get(), quelvoScoreboardColor_.get());
    styled.style = scoreboardStyle();
    if (teamScoreboardColors_->primary()) styled.homePrimaryHex = teamScoreboardColors_->primary();
    return styled;
}

ScoreboardTraceValues traceValuesOf(const Scoreboard& board) {
    return ScoreboardTraceValues::make(board.homeScore, board.awayScore, board.homeSets,
                                       board.awaySets, board.stage);
}

void ContentControls::sendScoreboard() {
    Scoreboard styled = styledScoreboard();
    if (deps_.scoreboardDiagnostics) {
        ++traceRevision_;
        // Made before the styled board is moved into the engine call. The revision goes out with
        // the board, so the two can be matched by number.
        submittedTrace_ =
            ScoreboardRenderTrace::make(traceRevision_, traceValuesOf(styled), styled.enabled,
                                        styled.controllerClock, deps_.wallClock.now());
    }
    const auto revision =
        submittedTrace_ ? std::optional<std::uint64_t>(submittedTrace_->revision) : std::nullopt;
    deps_.engine.setScoreboard(
        {std::move(styled), scoreboardPlacement(), breakScreenDetails(), revision});
}

void ContentControls::loadScoreboardColors(ScoreboardColors colors) {
    // Read before the colours are moved away on the next line.
    const bool known = colors.primary().has_value();
    teamScoreboardColors_.assign(std::move(colors));
    // Comes after the new colours are in place, because setting the choice sends the scoreboard at
    // once and would otherwise use the old ones.
    setScoreboardColorChoice(known ? ScoreboardColorChoice::teamOne
                                   : ScoreboardColorChoice::quelvo);
}

void ContentControls::applyInitialScoreboardVisibility() {
    const auto& adHoc = deps_.broadcast.adHocSession().get();
    Scoreboard board = scoreboard_.get();
    // An ad-hoc event that is not a sport starts without a scoreboard, whatever the sport default
    // says. Going through setScoreboard means that a board switched on here also asks for scores.
    board.enabled =
        adHoc && !adHoc->isSportsEvent() ? false : ScoreboardDefaults::forSport(sportKey()).visible;
    setScoreboard(std::move(board));
}

void ContentControls::useSportScoreboardDefaults() {
    // Reset first: the send that follows reads the style and placement again and so picks up the
    // defaults.
    scoreboardPreferences_.reset(sportKey());
    applyInitialScoreboardVisibility();
    scoreboardPreferencesChanged.emit();
}

// One button with several meanings, tested in this order: cancel a pending request, take a shown
// screen off, refuse while a replay is being made, put a ready screen on, ask for missing
// settings, or load the page and wait for it.
void ContentControls::togglePregame() {
    const EngineStatus& status = deps_.programStatus.get();
    if (deps_.broadcast.updateSessionActive().get() || !status.running) return;
    if (waitingRequested_.get()) {
        cancelWaitingRequest();
        return;
    }
    // With a clip on the picture the waiting screen is put on again rather than taken off.
    if (status.pregame && !status.clips.visualSlot && !status.clips.preparingVisual) {
        takePregameOff();
        return;
    }
    // A replay that is merely playing is not in this list and does not block the waiting screen.
    if (status.replay.preparing || status.replay.capturing || status.replay.saving) return;
    if (pregameScreen_.get() != PregameScreen::webpage || deps_.pregame.ready().get()) {
        if (pregameScreen_.get() == PregameScreen::playlist && !highlightPlaylist_.get()) {
            deps_.window.show(Sheet::broadcastSettings);
            return;
        }
        putPregameOn();
        return;
    }
    if (pregameURL_->empty()) {
        deps_.window.show(Sheet::broadcastSettings);
        return;
    }
    // Loading has to start before the wait, because waitForPage takes a page that is neither ready
    // nor loading as a failure.
    previewPregame();
    waitingRequested_.assign(true);
    // A stop source that has been stopped stays stopped, so each wait needs a new one.
    waitingTask_ = std::stop_source();
    spawn(
        deps_.main, waitForPage(), [](Outcome<void>) {}, waitingTask_.get_token());
}

void ContentControls::takePregameOff() {
    deps_.engine.setPregame(false, nullptr, std::nullopt);
}

// Message and details go first, so that the screen does not come on with the texts of an earlier
// one. Page frames and playlist are passed only for the screen that uses them.
void ContentControls::putPregameOn() {
    deps_.engine.setBreakMessage(breakMessage_.get());
    deps_.engine.setBreakDetails(breakScreenDetails());
    const PregameScreen screen = pregameScreen_.get();
    deps_.engine.setPregame(
        true, screen == PregameScreen::webpage ? deps_.pregame.frames() : nullptr,
        screen == PregameScreen::playlist ? highlightPlaylist_.get() : std::nullopt);
}

// Cancelled through `waitingTask_`, which this part stops before it goes: past the wait the
// part is still there.
Task<void> ContentControls::waitForPage() {
    const WebPregameSource& page = deps_.pregame;
    const Published<EngineStatus>& status = deps_.programStatus;
    // The wait is over when the program stops, the page is ready or loading ends without success.
    // The values read here are also handed to becomes below; a new condition needs its value in
    // both places.
    auto settled = [&page, &status] {
        return !status->running || page.ready().get() || !page.loading().get();
    };
    const ChangeDeadline deadline{waitingDeadline, &deps_.continuousClock};
    co_await becomes(deps_.main, std::move(settled), deadline, page.ready(), page.loading(),
                     status);
    // The deadline can end the wait as well, so the outcome is read afresh from the current values
    // instead of being assumed.
    if (!status->running) {
        cancelWaitingRequest();
        co_return;
    }
    // Cleared before togglePregame runs, which would otherwise take its own call for the operator
    // cancelling the request.
    waitingRequested_.assign(false);
    if (page.ready().get()) {
        togglePregame();
        co_return;
    }
    // The page may still come up on its own later; it must not then be on hand as ready.
    deps_.pregame.stop();
    deps_.notice.post(waitingScreenFailed);
}

// May be called with no request pending, as when a clip starts: it then only stops a source that
// is no longer in use.
void ContentControls::cancelWaitingRequest() {
    waitingTask_.request_stop();
    waitingRequested_.assign(false);
}

void ContentControls::previewPregame() {
    // A waiting screen already on the program is left alone, so a preview cannot reload the page
    // viewers are seeing.
    if (deps_.broadcast.updateSessionActive().get() || deps_.programStatus->pregame) return;
    switch (pregameScreen_.get()) {
        case PregameScreen::quelvo:
            deps_.pregame.previewDefault(breakMessage_.get(), breakScreenDetails());
            break;
        case PregameScreen::webpage:
            deps_.pregame.load(pregameURL_.get());
            break;
        case PregameScreen::playlist:
            break;
    }
}

BreakScreenDetails ContentControls::breakScreenDetails() const {
    const BroadcastState& broadcast = deps_.broadcast;
    BreakScreenDetails details;
    details.title = deps_.scores.broadcastTitle();
    if (const auto& adHoc = broadcast.adHocSession().get()) {
        for (const std::string* part : {&adHoc->level(), &adHoc->sport(), &adHoc->venue()}) {
            // Empty parts are skipped together with their separator: level "Varsity", no sport and
            // venue "Gym" give "Varsity · Gym".
            if (part->empty()) continue;
            if (!details.subtitle.empty()) details.subtitle += " · ";
            details.subtitle += *part;
        }
    } else if (broadcast.gameSession().get()) {
        details.subtitle = broadcast.gameSession().get()->label();
    }
    // Without a loaded session the board may still carry a logo, which would not belong to the
    // title shown.
    if (broadcast.hasLoadedSession()) details.logo = scoreboard_->homeLogo;
    return details;
}

// Ends a load without losing the playlist already there: with three clips the message goes back to
// "3 clips ready". The revision is renewed along with the stop, so a load that ends regardless no
// longer matches it.
void ContentControls::cancelHighlightLoad() {
    highlightLoadRevision_ = Uuid::random();
    highlightTask_.request_stop();
    highlightTask_ = std::stop_source();
    highlightLoading_.assign(false);
    const auto& playlist = highlightPlaylist_.get();
    highlightLoadMessage_.assign(playlist ? std::to_string(playlist->clips.size()) + " clips ready"
                                          : std::string(noPlaylistMessage));
}

void ContentControls::forgetHighlights() {
    forgetHighlightPlaylist();
    // Assigned directly, since the setter would forget the playlist a second time.
    highlightURL_.assign("");
}

void ContentControls::forgetHighlightPlaylist() {
    cancelHighlightLoad();
    highlightPlaylist_.assign(std::nullopt);
    // Set again because cancelHighlightLoad ran while the old playlist was still in place and
    // announced its clips as ready.
    highlightLoadMessage_.assign(noPlaylistMessage);
}

}  // namespace quelvo
