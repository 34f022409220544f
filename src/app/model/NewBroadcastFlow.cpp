/*
 * Holds the state of the sheet that starts a broadcast and decides from it and the model which
 * page, titles and buttons apply. A route is chosen first; the create route then walks through the
 * draft's steps, the saved route loads a stored document, and the code and organization routes
 * leave the work to game loading. Mutators change a field and call notify(), after which the view
 * reads the getters again. The sheet ends through close(), either directly after an action or from
 * sessionChanged() when a session arrives. The stream key lives in the draft and is wiped once a
 * broadcast is prepared or the sheet disappears.
 */
#include "model/NewBroadcastFlow.hpp"

#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <chrono>
#include <exception>
#include <iterator>
#include <memory>
#include <utility>

#include "base/InternetDate.hpp"
#include "base/LinuxPlaces.hpp"
#include "base/QuelvoError.hpp"
#include "base/Text.hpp"
#include "games/BroadcastSport.hpp"
#include "model/BroadcastReset.hpp"
#include "model/BroadcastState.hpp"
#include "model/BuildFeatures.hpp"
#include "model/GameLoading.hpp"
#include "model/LocalScoring.hpp"
#include "model/OperatorMessages.hpp"
#include "model/OutputControl.hpp"
#include "model/PreflightChecks.hpp"
#include "model/ProgramControl.hpp"
#include "model/QuelvoModel.hpp"
#include "model/RelayTest.hpp"
#include "model/YouTubeControl.hpp"
#include "organization/QuelvoOrganizationGame.hpp"
#include "platform/InfoDictionary.hpp"
#include "scoring/LocalScoringDestination.hpp"
#include "scoring/LocalScoringDocument.hpp"
#include "scoring/LocalScoringStore.hpp"

namespace quelvo {

namespace {

using Step = BroadcastSetupDraft::Step;
using nlohmann::json;

const std::string separator = " \u00B7 ";

// A missing key and a value of another type are treated alike, so damaged documents still give
// displayable text.
std::string textOr(const json& object, const char* key, const char* fallback) {
    const auto found = object.find(key);
    return found != object.end() && found->is_string() ? found->get<std::string>() : fallback;
}

// A number with a fraction is not accepted as an integer and gives 0, as a missing key does.
std::int64_t integerOr(const json& object, const char* key) {
    const auto found = object.find(key);
    return found != object.end() && found->is_number_integer() ? found->get<std::int64_t>() : 0;
}

// The pointer leads into `document`, so it is valid only while that document lives and is not
// changed.
const json* gameOf(const json& document) {
    if (!document.is_object()) return nullptr;
    const auto game = document.find("game");
    return game != document.end() && game->is_object() ? &*game : nullptr;
}

// Expects an exception derived from std::exception; another type passes on to the caller.
std::string errorText(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& thrown) {
        return thrown.what();
    }
}

}  // namespace

std::string localDateTimeText(SystemTime time) {
    std::unique_ptr<icu::DateFormat> format(icu::DateFormat::createDateTimeInstance(
        icu::DateFormat::kMedium, icu::DateFormat::kShort, icu::Locale::getDefault()));
    // ICU can fail to provide a format for the locale; the internet date form then keeps the time
    // readable.
    if (!format) return formatInternetDate(time);
    const auto milliseconds =
        std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count();
    icu::UnicodeString shown;
    // ICU counts dates in milliseconds since 1970, hence the conversion above.
    format->format(static_cast<UDate>(milliseconds), shown);
    std::string text;
    shown.toUTF8String(text);
    return text;
}

std::string savedGameLabel(const json* summary) {
    const json empty = json::object();
    // A null or non-object summary is read as an empty object, which yields the untitled label.
    // Both choices are const lvalues, so `entry` refers to one of them without copying, and
    // `empty` has to be a named variable that outlives it.
    const json& entry = summary && summary->is_object() ? *summary : empty;
    std::string label = textOr(entry, "title", LocalScoringDestination::untitled) + separator;
    const auto start = entry.find("start_time");
    if (start != entry.end() && start->is_string()) {
        const auto parsed =
            parseInternetDate(start->get<std::string>(), FractionalSeconds::allowed);
        if (parsed) label += localDateTimeText(*parsed);
    }
    // The presence of the key is enough; its value is not looked at.
    if (entry.contains("local_previous_game_id")) label += separator + "Fresh copy";
    return label;
}

// hadSession_ starts from the model's present state, so a session that was loaded before the sheet
// opened does not count as an arrival and does not close it.
NewBroadcastFlow::NewBroadcastFlow(QuelvoModel& model, std::function<void()> dismiss)
    : model_(model),
      dismiss_(std::move(dismiss)),
      scopes_(QuelvoOrganizationScope::readOrNone(model.info())),
      hadSession_(model.broadcast().hasLoadedSession()) {
    watchModel();
}

NewBroadcastFlow::~NewBroadcastFlow() = default;

void NewBroadcastFlow::watchModel() {
    BroadcastState& state = model_.broadcast();
    const ProgramControl& program = model_.program();
    const OutputControl& output = model_.output();
    // These four values can each change whether a session is loaded, so they go through the
    // arrival check; the signals further down only cause a redraw.
    const auto session = sigc::mem_fun(*this, &NewBroadcastFlow::sessionChanged);
    state.gameSession().changed().connect(session);
    state.adHocSession().changed().connect(session);
    state.relaySession().changed().connect(session);
    state.scoringRehearsalSelected().changed().connect(session);
    const auto shown = sigc::mem_fun(*this, &NewBroadcastFlow::notify);
    for (sigc::signal<void()>* signal :
         {&model_.loading().gameLoading().changed(), &program.busy().changed(),
          &program.status().changed(), &output.publisherStatus().changed(),
          &output.outputStarting().changed(), &model_.checks().checksRunning().changed(),
          &model_.youtube().youtubeBusy().changed(), &state.gameCode().changed(),
          &model_.messages().changed}) {
        signal->connect(shown);
    }
}

// Whatever loaded a broadcast, its arrival ends the sheet; a reset does nothing by itself.
void NewBroadcastFlow::sessionChanged() {
    const bool loaded = model_.broadcast().hasLoadedSession();
    // Only the change from no session to a session counts. If one load emits several of the
    // watched signals, the first sets hadSession_ and the later ones merely notify.
    const bool arrived = loaded && !hadSession_;
    hadSession_ = loaded;
    if (arrived) {
        forgetStreamKey();
        close();
    }
    notify();
}

// Reads the saved games each time the sheet appears. If the store throws, the previous list stays
// and the reason is shown as the issue, so the other routes remain usable.
void NewBroadcastFlow::appear() {
    if (!model_.localScoring().localScoringAvailable()) return;
    try {
        savedGames_ = model_.localScoring().scoringStore().savedGames();
    } catch (...) {
        issue_ = errorText(std::current_exception());
    }
    notify();
}

void NewBroadcastFlow::disappear() {
    forgetStreamKey();
    notify();
}

// A loaded session outranks route and step, so the reset page shows whatever was chosen before.
// Only the create route goes on to the step switch.
NewBroadcastFlow::Page NewBroadcastFlow::page() const {
    if (model_.broadcast().hasLoadedSession()) return Page::reset;
    if (!route_) return Page::routeChoice;
    switch (*route_) {
        case Route::code:
            return Page::gameCode;
        case Route::organization:
            return Page::organization;
        case Route::saved:
            return Page::saved;
        case Route::create:
            break;
    }
    switch (step_) {
        case Step::event:
            return Page::event;
        case Step::branding:
            return Page::branding;
        case Step::destination:
            return Page::destination;
        case Step::review:
            break;
    }
    return Page::review;
}

std::string NewBroadcastFlow::title() const {
    return route_ == Route::saved ? savedGameTitle : newBroadcastTitle;
}

bool NewBroadcastFlow::showsProgress() const {
    return route_ == Route::create && !model_.broadcast().hasLoadedSession();
}

// Compares enumerator values, so the steps must be declared in the order in which they are walked.
// With step_ at branding, event is done and destination is later.
NewBroadcastFlow::StepState NewBroadcastFlow::stepState(Step step) const {
    if (step == step_) return StepState::current;
    return step < step_ ? StepState::done : StepState::later;
}

std::string NewBroadcastFlow::stepSymbol(Step step) const {
    // Steps count from 0 and the symbols from 1, so a later step with the value 2 gives
    // "3.circle".
    const std::string number = std::to_string(static_cast<int>(step) + 1);
    switch (stepState(step)) {
        case StepState::done:
            return "checkmark.circle.fill";
        case StepState::current:
            return number + ".circle.fill";
        case StepState::later:
            break;
    }
    return number + ".circle";
}

void NewBroadcastFlow::goToStep(Step step) {
    // Jumping is allowed only backwards or to the same step; going forward has to pass the
    // validation in advance().
    if (step > step_) return;
    step_ = step;
    issue_.reset();
    notify();
}

bool NewBroadcastFlow::cancelEnabled() const {
    return !model_.loading().gameLoading().get();
}

void NewBroadcastFlow::cancel() {
    if (cancelEnabled()) close();
}

void NewBroadcastFlow::choose(Route route) {
    // The card's conditions are checked again, since the model may have changed after the card was
    // drawn.
    if (route == Route::create && !(createCardShown() && createCardEnabled())) return;
    route_ = route;
    notify();
}

bool NewBroadcastFlow::createCardShown() const {
    return model_.features().adHoc;
}

bool NewBroadcastFlow::createCardEnabled() const {
    return offlineSampleShown() && model_.reset().allowed();
}

bool NewBroadcastFlow::offlineSampleShown() const {
    return !model_.relaySetup().testMode();
}

std::vector<NewBroadcastFlow::SavedGameEntry> NewBroadcastFlow::savedGameEntries() const {
    std::vector<SavedGameEntry> entries;
    for (const json& summary : savedGames_) {
        // Entries without a string id are left out, since chooseSavedGame() could not find them
        // again.
        if (!summary.is_object() || !summary.contains("id") || !summary["id"].is_string()) {
            continue;
        }
        const std::string id = summary["id"].get<std::string>();
        // The label comes from the first summary with this id, so two summaries that share an id
        // give two entries with the same label.
        const auto first = std::find_if(savedGames_.begin(), savedGames_.end(), [&](const json& s) {
            return s.is_object() && s.contains("id") && s["id"] == id;
        });
        entries.push_back({id, savedGameLabel(&*first)});
    }
    return entries;
}

void NewBroadcastFlow::chooseSavedGame(const std::string& id) {
    const std::optional<Uuid> parsed = Uuid::parse(id);
    // An id that is not a UUID is ignored without an issue; failures while reading the game are
    // shown to the operator.
    if (!parsed) return;
    try {
        selectSavedGame(*parsed);
    } catch (...) {
        setIssue(errorText(std::current_exception()));
    }
}

// Everything that can fail on a bad document comes before the first assignment to a member, so a
// game that cannot be used leaves the current route, draft and selection as they were.
void NewBroadcastFlow::selectSavedGame(const Uuid& id) {
    LocalScoringStore& store = model_.localScoring().scoringStore();
    // With exceptions turned off, the parser returns a discarded value for malformed text, which
    // is then reported as a damaged document.
    json document = json::parse(store.read(id), nullptr, false);
    if (document.is_discarded()) throw QuelvoError(LocalScoringDocument::damaged);
    const json* game = gameOf(document);
    if (!game) throw QuelvoError(LocalScoringDestination::detailsMissing);
    // Building the broadcast with a default destination shows that the saved details are usable;
    // here only its sport is taken from it.
    const AdHocBroadcast broadcast = LocalScoringDestination{}.broadcast(*game, model_.wallClock());

    // A new draft keeps details typed on another route out of the saved game. It starts local
    // only, and a sport with no match falls back to volleyball.
    draft_ = BroadcastSetupDraft();
    draft_.localOnly = true;
    draft_.sport = matchingBroadcastSport(broadcast.sport()).value_or(BroadcastSport::volleyball);
    savedID_ = id;
    // `game` points into this document and is not used after the move.
    savedDocument_ = std::move(document);
    startFresh_ = false;
    issue_.reset();
    route_ = Route::saved;
    notify();
}

bool NewBroadcastFlow::isValidCode(std::string_view code) {
    const std::string trimmed = text::trimmed(code);
    // Surrounding space is allowed but nothing else: " 12345 " is valid, while "1234" and "12a45"
    // are not. Comparing with '0' and '9' keeps the test to ASCII digits, whatever the locale.
    return trimmed.size() == 5 &&
           std::all_of(trimmed.begin(), trimmed.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool NewBroadcastFlow::codeValid() const {
    return isValidCode(model_.broadcast().gameCode().get());
}

bool NewBroadcastFlow::codeRowEnabled() const {
    return !model_.checks().assignmentLocked() && !model_.program().busy().get() &&
           !model_.loading().gameLoading().get();
}

void NewBroadcastFlow::loadCode() {
    // Checked here as well as in the view, so a code cannot be submitted while the assignment is
    // locked, the program is busy or another game is loading.
    if (!codeValid() || !codeRowEnabled()) return;
    model_.broadcast().submitGameCode();
    model_.loading().loadGame();
}

void NewBroadcastFlow::setSchool(bool school) {
    school_ = school;
    notify();
}

// Filters the scopes read at construction and keeps their order; the result is empty when there is
// none of the chosen kind.
std::vector<QuelvoOrganizationScope> NewBroadcastFlow::scopesOfChosenKind() const {
    const auto kind =
        school_ ? QuelvoOrganizationBinding::Kind::schools : QuelvoOrganizationBinding::Kind::teams;
    std::vector<QuelvoOrganizationScope> chosen;
    std::copy_if(scopes_.begin(), scopes_.end(), std::back_inserter(chosen),
                 [&](const QuelvoOrganizationScope& scope) { return scope.binding.kind == kind; });
    return chosen;
}

bool NewBroadcastFlow::switchingLocked() const {
    return model_.checks().assignmentLocked() || model_.program().status()->running;
}

void NewBroadcastFlow::openGame(const QuelvoOrganizationScope& scope,
                                const QuelvoOrganizationGame& game) {
    model_.loading().openOrganizationGame(scope, game);
    const BroadcastState& state = model_.broadcast();
    // The sheet closes as soon as loading has begun or the rehearsal is selected. If neither holds
    // after the call, it stays open.
    if (state.scoringRehearsalSelected().get() || model_.loading().gameLoading().get()) close();
}

void NewBroadcastFlow::openRehearsal() {
    model_.loading().openScoringRehearsal();
    if (model_.broadcast().scoringRehearsalSelected().get()) close();
}

void NewBroadcastFlow::setStartFresh(bool startFresh) {
    startFresh_ = startFresh;
    notify();
}

LocalScoringDestination NewBroadcastFlow::savedDestination() const {
    return {draft_.localOnly, draft_.server, draft_.streamKey, draft_.watchLink};
}

std::optional<std::vector<std::string>> NewBroadcastFlow::savedGameLines() const {
    const json* game = (savedDocument_ ? gameOf(*savedDocument_) : nullptr);
    if (!game) return std::nullopt;
    std::string home = "Home";
    const auto team = game->find("team");
    if (team != game->end() && team->is_object()) home = textOr(*team, "name", "Home");
    const bool sets = textOr(*game, "sport", "") == "volleyball";
    return std::vector<std::string>{textOr(*game, "title", LocalScoringDestination::untitled),
                                    home + " vs " + textOr(*game, "opponent", "Away") + separator +
                                        std::to_string(integerOr(*game, "team_score")) + "\u2013" +
                                        std::to_string(integerOr(*game, "opponent_score")) +
                                        (sets ? " sets" : ""),
                                    text::capitalized(textOr(*game, "status", "scheduled")) +
                                        separator + "Saved on " + linuxPlaces::thisComputer};
}

void NewBroadcastFlow::answerFresh(bool startFreshCopy) {
    // The question is closed before the game is prepared, so it is gone even when preparing fails
    // and leaves an issue.
    confirmFresh_ = false;
    if (startFreshCopy) prepareSavedGame();
    notify();
}

// Several fields can be changed in one call with a single notification at the end.
void NewBroadcastFlow::editDraft(const std::function<void(BroadcastSetupDraft&)>& edit) {
    edit(draft_);
    notify();
}

void NewBroadcastFlow::setShowServer(bool shown) {
    showServer_ = shown;
    notify();
}

void NewBroadcastFlow::setDateToNow() {
    draft_.date = model_.wallClock().now();
    notify();
}

std::vector<NewBroadcastFlow::ReviewRow> NewBroadcastFlow::reviewRows() const {
    std::string event = draft_.topic();
    // The separator is added only between two texts: "Final" and "Court 1" give "Final · Court 1",
    // while an empty topic leaves the subtitle alone.
    if (!draft_.subtitle.empty()) event += (event.empty() ? "" : separator) + draft_.subtitle;
    std::vector<ReviewRow> rows{{"Event", event}};
    if (draft_.isSport) {
        rows.push_back({"Teams", draft_.home.name + " vs " + draft_.away.name});
    } else if (!draft_.home.name.empty()) {
        rows.push_back({"Host", draft_.home.name});
    }
    if (!draft_.venue.empty()) rows.push_back({"Venue", draft_.venue});
    rows.push_back({"When", localDateTimeText(draft_.date)});
    rows.push_back(
        {"Destination", draft_.localOnly ? "Local rehearsal" : "YouTube \u00B7 Stream key"});
    if (!draft_.localOnly) rows.push_back({"End event", "In YouTube Studio"});
    return rows;
}

bool NewBroadcastFlow::destinationPageShowsKey() const {
    return !draft_.localOnly;
}

bool NewBroadcastFlow::rehearsalSwitchShown() const {
    return model_.localScoring().localScoringAvailable();
}

// The note needs an event that is a sport, a sport that local scoring supports, and local scoring
// available in the model.
bool NewBroadcastFlow::localScoringNoteShown() const {
    return draft_.isSport && supportsLocalScoring(draft_.sport) && rehearsalSwitchShown();
}

bool NewBroadcastFlow::backShown() const {
    return route_.has_value() && !model_.broadcast().hasLoadedSession();
}

bool NewBroadcastFlow::backEnabled() const {
    return !model_.loading().gameLoading().get();
}

void NewBroadcastFlow::back() {
    if (!backShown() || !backEnabled()) return;
    issue_.reset();
    // Within the create route this goes back one step and keeps the draft; the check for the first
    // step also keeps the subtraction below in range. From any other place it returns to the route
    // choice, dropping the saved game and the stream key but leaving the rest of the draft.
    if (route_ == Route::create && step_ != Step::event) {
        step_ = static_cast<Step>(static_cast<int>(step_) - 1);
    } else {
        route_.reset();
        savedID_.reset();
        savedDocument_.reset();
        draft_.streamKey = Secret();
    }
    notify();
}

// No title means no forward button: the reset page, the route choice, the code page and the
// organization page have their own controls.
std::optional<std::string> NewBroadcastFlow::forwardTitle() const {
    if (model_.broadcast().hasLoadedSession()) return std::nullopt;
    if (route_ == Route::saved) return startFresh_ ? "Prepare fresh copy" : "Resume game";
    if (route_ == Route::create) return step_ == Step::review ? "Prepare broadcast" : "Continue";
    return std::nullopt;
}

bool NewBroadcastFlow::forwardEnabled() const {
    // The absence of a title also blocks forward(), so it can act only on the create and saved
    // routes.
    if (!forwardTitle() || !model_.reset().allowed() || model_.loading().gameLoading().get())
        return false;
    return route_ != Route::saved || savedID_.has_value();
}

void NewBroadcastFlow::forward() {
    if (!forwardEnabled()) return;
    if (route_ == Route::saved) {
        savedRouteAction();
    } else {
        advance();
    }
}

void NewBroadcastFlow::advance() {
    // Only the current step is validated. A problem keeps the operator on this page with the draft
    // unchanged.
    if (std::optional<std::string> problem = draft_.validation(step_)) {
        setIssue(std::move(problem));
        return;
    }
    issue_.reset();
    if (step_ != Step::review) {
        // Review is the last step and was ruled out above, so the addition stays within the
        // enumeration.
        step_ = static_cast<Step>(static_cast<int>(step_) + 1);
        notify();
        return;
    }
    try {
        model_.loading().createAdHoc(draft_.makeBroadcast());
    } catch (...) {
        // The draft, the stream key included, stays for the operator to correct.
        setIssue(errorText(std::current_exception()));
        return;
    }
    // Reached only when creating did not throw. If the new session has already closed the sheet
    // through sessionChanged(), both calls merely repeat what was done.
    forgetStreamKey();
    close();
    notify();
}

// Builds the broadcast and throws the result away, so that a bad destination is reported before
// the operator is asked to confirm. A fresh copy then waits for answerFresh(), while resuming goes
// straight on.
void NewBroadcastFlow::savedRouteAction() {
    const json* game = (savedDocument_ ? gameOf(*savedDocument_) : nullptr);
    if (!game) return;
    try {
        (void)savedDestination().broadcast(*game, model_.wallClock());
    } catch (...) {
        setIssue(errorText(std::current_exception()));
        return;
    }
    if (startFresh_) {
        confirmFresh_ = true;
        notify();
    } else {
        prepareSavedGame();
    }
}

void NewBroadcastFlow::prepareSavedGame() {
    if (!savedID_ || !savedDocument_ || !savedDocument_->is_object()) return;
    // This is the revision of the document as it was read when the game was chosen; it is passed
    // on with the request and not read again. Without an integer revision nothing is started.
    const auto revision = savedDocument_->find("revision");
    if (revision == savedDocument_->end() || !revision->is_number_integer()) return;
    try {
        model_.loading().resumeLocalScoring(*savedID_, savedDestination(), startFresh_,
                                            revision->get<std::int64_t>());
    } catch (...) {
        setIssue(errorText(std::current_exception()));
        // The stream key and the selection are kept here, so the operator can correct the
        // destination and try again.
        return;
    }
    forgetStreamKey();
    close();
    notify();
}

bool NewBroadcastFlow::resetEnabled() const {
    return model_.reset().allowed();
}

void NewBroadcastFlow::askReset() {
    if (!resetEnabled()) return;
    confirmReset_ = true;
    notify();
}

void NewBroadcastFlow::answerReset(bool reset) {
    confirmReset_ = false;
    // Clearing the model does not close the sheet: sessionChanged() only notes that the session is
    // gone, and page() moves on from the reset page.
    if (reset) model_.reset().clear();
    notify();
}

// Passing no value clears the issue; either way the view is told.
void NewBroadcastFlow::setIssue(std::optional<std::string> issue) {
    issue_ = std::move(issue);
    notify();
}

void NewBroadcastFlow::forgetStreamKey() {
    draft_.streamKey = Secret();
}

// The flag is set before the callback runs, so dismiss_ is called at most once, even if it leads
// back here. Callers such as advance() still notify after closing, so dismiss_ must not destroy
// this object before it returns.
void NewBroadcastFlow::close() {
    if (closed_) return;
    closed_ = true;
    if (dismiss_) dismiss_();
}

}  // namespace quelvo
