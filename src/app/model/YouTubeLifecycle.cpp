/*
 * Runs the approval, start, end and status checks of a YouTube event as tasks on the main
 * executor. An approval is either requested for one event and opened in the browser, or restored
 * from a stored school credential, with a laptop approval when none can be used. Both leave a
 * client in client_, which polling and the start and end actions share. Tasks hold this object
 * weakly and carry the operation id they began under; after an await they lock it again and give
 * up if controlReset() has renewed the id. Reports go to YouTubeControl::acceptYouTubeState(),
 * failures to handleYouTubeError().
 */
#include "model/YouTubeLifecycle.hpp"

#include <algorithm>
#include <utility>

#include "base/LinuxPlaces.hpp"
#include "base/QuelvoError.hpp"
#include "games/GameService.hpp"
#include "model/GameLoading.hpp"
#include "organization/QuelvoOrganizationVault.hpp"
#include "platform/Outcome.hpp"
#include "platform/SystemDescription.hpp"
#include "youtube/YouTubeApprovalExpired.hpp"
#include "youtube/YouTubeControlSettings.hpp"

namespace quelvo {

namespace {

// The awaited value, or what it threw; a cancellation still ends the awaiting task.
template <class T>
Task<Outcome<T>> attempt(Task<T> task) {
    std::exception_ptr failure;
    try {
        T value = co_await std::move(task);
        co_return Outcome<T>(std::move(value));
    } catch (const TaskCancelled&) {
        throw;
    } catch (...) {
        failure = std::current_exception();
    }
    co_return Outcome<T>(failure);
}

// Rethrowing is how the type of a stored exception is found; the pointer must not be null. Nothing
// is returned for other types, so that the caller picks its own fallback text.
std::optional<std::string> quelvoErrorText(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const QuelvoError& failure) {
        return failure.message();
    } catch (...) {
        return std::nullopt;
    }
}

// The operator's text of a failure of YouTube event control.
std::string failureText(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const QuelvoError& failure) {
        return failure.message();
    } catch (const YouTubeApprovalExpired& expired) {
        return expired.message();
    } catch (...) {
        return YouTubeLifecycle::notConfirmedText;
    }
}

bool isApprovalExpired(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const YouTubeApprovalExpired&) {
        return true;
    } catch (...) {
        return false;
    }
}

QuelvoOrganizationBinding schoolBinding(const Uuid& school) {
    return {QuelvoOrganizationBinding::Kind::schools, school};
}

// Relies on the constant being a valid address, as the parse result is dereferenced directly.
Url durableServer() {
    return *Url::parse(youtube::durableServer);
}

}  // namespace

YouTubeLifecycle::ApprovalModels YouTubeLifecycle::approvalModelsOver(
    QuelvoOrganizationTransport transport, const RelayCredentialStorage& storage,
    const WallClock& wallClock) {
    // The factory owns the transport and can be called repeatedly, but holds the storage and the
    // clock by reference: both must outlive it.
    return [transport = std::move(transport), &storage,
            &wallClock](const QuelvoOrganizationBinding& binding) {
        QuelvoOrganizationClient client(durableServer(), binding, transport, wallClock);
        return QuelvoOrganizationModel::make(std::move(client), storage, false, wallClock);
    };
}

std::string YouTubeLifecycle::standardComputerName() {
    std::string name = SystemDescription::computerName();
    return name.empty() ? linuxPlaces::fallbackComputerName : name;
}

// Tasks get weak_from_this(), so the object must be owned by a shared_ptr; otherwise they would
// find nothing to lock and return at once.
YouTubeLifecycle::YouTubeLifecycle(Dependencies dependencies) : deps_(std::move(dependencies)) {}

YouTubeLifecycle::~YouTubeLifecycle() {
    detach();
}

void YouTubeLifecycle::attach(YouTubeControl& control) {
    control_ = &control;
    connections_.push_back(
        control.loading().gameLoading().changed().connect([this] { watchLoading(); }));
}

// Signals are disconnected before control_ is cleared, because watchLoading() uses it unchecked. A
// stop_source stays stopped once asked, so tasks_ is replaced; tasks spawned later would otherwise
// begin already cancelled. Running it again from the destructor finds no connections left.
void YouTubeLifecycle::detach() {
    for (sigc::connection& connection : connections_) connection.disconnect();
    connections_.clear();
    poll_.request_stop();
    tasks_.request_stop();
    tasks_ = std::stop_source();
    control_ = nullptr;
}

// A game that has just loaded brings back its school's remembered approval.
void YouTubeLifecycle::watchLoading() {
    const BroadcastState& broadcast = control_->broadcast();
    if (!control_->loading().gameLoading().get() && broadcast.gameSession().get()) {
        restoreRememberedYouTubeControl();
    }
}

// The outcome is dropped, so a failure reaches the operator only if the task posts it itself.
void YouTubeLifecycle::spawnTask(Task<void> task) {
    spawn(
        deps_.main, std::move(task), [](Outcome<void>) {}, tasks_.get_token());
}

const std::optional<YouTubeControlState>& YouTubeLifecycle::state() const {
    return control_->youtubeState().get();
}

bool YouTubeLifecycle::approved() const {
    return state() && state()->approved;
}

// Empty without an attached control, a loaded game or its sports part, which is how callers tell a
// school's game from others.
std::optional<Uuid> YouTubeLifecycle::schoolID() const {
    if (!control_) return std::nullopt;
    const auto& session = control_->broadcast().gameSession().get();
    if (!session || !session->sports) return std::nullopt;
    return session->sports->schoolId;
}

// Unlike schoolID(), this needs control_ to be set.
std::optional<std::string> YouTubeLifecycle::eventID() const {
    const auto& session = control_->broadcast().gameSession().get();
    if (!session) return std::nullopt;
    return GameService::youtubeVideoID(session->watchURL);
}

bool YouTubeLifecycle::schoolYouTubeEndControl() const {
    return control_ && !control_->broadcast().relayTestMode() && !control_->broadcast().isNFHS() &&
           schoolID().has_value();
}

bool YouTubeLifecycle::supportsYouTubeControl() const {
    if (schoolYouTubeEndControl()) return true;
    if (!control_ || control_->broadcast().relayTestMode()) return false;
    const auto& session = control_->broadcast().gameSession().get();
    // Outside school games only the rehearsal game is supported: a session without sports and with
    // any other game id yields false.
    return session && !session->sports && session->game.id == youtube::rehearsalGameID;
}

bool YouTubeLifecycle::durableYouTubeEndingAvailable() const {
    const std::optional<Uuid> school = schoolID();
    return school && schoolYouTubeEndControl() && youtube::isDurableSchool(*school) &&
           deps_.durableEndingEnabled;
}

// Not a coroutine itself, so without a client it throws at the call and not at the await.
Task<YouTubeControlState> YouTubeLifecycle::status() {
    if (!client_) throw QuelvoError("Approve YouTube control first.");
    return client_->status();
}

// The list is bounded: when full, the oldest text makes room. A text already held keeps its place.
// approvedStateAccepted() withdraws what is listed here.
void YouTubeLifecycle::keepNotice(const std::string& text) {
    if (std::find(statusNotices_.begin(), statusNotices_.end(), text) != statusNotices_.end()) {
        return;
    }
    if (statusNotices_.size() == keptNotices) statusNotices_.erase(statusNotices_.begin());
    statusNotices_.push_back(text);
}

void YouTubeLifecycle::requestYouTubeControl() {
    if (!control_ || !supportsYouTubeControl()) return;
    if (busy_.get() || !control_->broadcast().gameSession().get()) return;
    std::optional<std::string> event = eventID();
    if (!event) return;
    if (durableYouTubeEndingAvailable()) return requestRememberedYouTubeEnding();
    // The reset has to precede the next steps: controlReset() clears busy_ and renews operation_,
    // so a flag set earlier would be lost and a task given the earlier id would count as
    // superseded.
    resetYouTubeControl();
    busy_.assign(true);
    control_->notice().clear();
    const GameSession& session = *control_->broadcast().gameSession().get();
    spawnTask(requestApproval(weak_from_this(), operation_, session.game.id, std::move(*event),
                              schoolID()));
}

Task<void> YouTubeLifecycle::requestApproval(Weak weak, Uuid operation, Uuid gameID,
                                             std::string eventID, std::optional<Uuid> schoolID) {
    std::optional<YouTubeControlClient> client;
    // The null error only fills the variable. Either the catch below or the answer to begin()
    // replaces it before it is read.
    Outcome<YouTubeControlRequest> outcome(std::exception_ptr{});
    try {
        // This lock ends with the try block, so the object is not kept alive while the endpoint is
        // awaited.
        auto self = weak.lock();
        if (!self) co_return;
        client.emplace(YouTubeControlClient::make(gameID, std::move(eventID), schoolID,
                                                  std::nullopt, self->deps_.connection));
    } catch (...) {
        outcome = Outcome<YouTubeControlRequest>(std::current_exception());
    }
    if (client) {
        Task<Outcome<YouTubeControlRequest>> asked = attempt(client->begin());
        outcome = co_await std::move(asked);
    }
    auto self = weak.lock();
    if (!self) co_return;
    if (!self->current(operation)) {
        // Superseded: the approval just made must not outlive it.
        if (outcome.ok()) {
            Task<void> revoked = client->revoke();
            co_await std::move(revoked);
        }
        co_return;
    }
    if (!outcome.ok()) {
        self->busy_.assign(false);
        self->control_->notice().post(
            quelvoErrorText(outcome.error()).value_or(approvalCouldNotStartText));
        co_return;
    }
    // Polling starts last: poll() ends at once without client_, and skips its check while busy_ is
    // set.
    self->client_ = std::move(client);
    self->approval_.assign(outcome.value());
    self->busy_.assign(false);
    self->deps_.urls->open(outcome.value().approvalURL);
    self->startYouTubePolling();
}

// A request still waiting for approval is reopened, not replaced, since a new request would reset
// the control and drop the pending one.
void YouTubeLifecycle::connectYouTube() {
    if (approval_.get()) {
        openYouTubeApproval();
    } else {
        requestYouTubeControl();
    }
}

void YouTubeLifecycle::openYouTubeApproval() {
    if (approval_.get()) deps_.urls->open(approval_.get()->approvalURL);
}

// Takes the way through YouTubeControl, which forgets its own state and then calls controlReset()
// here, so both sides are cleared together.
void YouTubeLifecycle::resetYouTubeControl() {
    if (control_) control_->resetYouTubeControl();
}

void YouTubeLifecycle::controlReset() {
    control_->clearYouTubeNotice(YouTubeControl::transitioningText);
    rememberedAccessDenied_ = false;
    if (auto approval = laptopApproval_.get()) {
        approval->suspend();
        laptopApproval_.assign(nullptr);
    }
    stopPoll();
    // The revocation runs under tasks_, not poll_, so stopping the poll just before does not
    // cancel it. It must be asked for while client_ still exists.
    if (client_) spawnTask(client_->revoke());
    client_.reset();
    approval_.assign(std::nullopt);
    statusChecking_.assign(false);
    busy_.assign(false);
    // New ids cut off work in flight: a transition that answers after this no longer matches and
    // leaves busy_ alone, which may by then belong to a newer action.
    operation_ = Uuid::random();
    statusRevision_ = Uuid::random();
}

void YouTubeLifecycle::approvedStateAccepted() {
    approval_.assign(std::nullopt);
    rememberedAccessDenied_ = false;
    // The list is emptied before the loop, which walks its own copy, so a text kept during the
    // withdrawals cannot disturb the iteration.
    for (const std::string& text : std::exchange(statusNotices_, {})) {
        control_->clearYouTubeNotice(text);
    }
}

void YouTubeLifecycle::transitionYouTube(bool start) {
    if (!control_) return;
    // The gate is tested again at the moment of acting, because the state may have changed or
    // turned stale while the operator was confirming.
    const bool gate = start ? control_->canStartYouTube() : control_->canEndYouTube();
    if (!gate || !client_) return control_->notice().post(changedWhileConfirmingText);
    // A status check in flight loses its revision, so its older answer cannot overwrite the result
    // of this action. It will then no longer clear statusChecking_ either, hence the next line.
    statusRevision_ = Uuid::random();
    statusChecking_.assign(false);
    busy_.assign(true);
    control_->notice().clear();
    spawnTask(transition(weak_from_this(), operation_, *client_, start, state()));
}

Task<void> YouTubeLifecycle::transition(Weak weak, Uuid operation, YouTubeControlClient client,
                                        bool start, std::optional<YouTubeControlState> expected) {
    Task<Outcome<YouTubeControlState>> asked = attempt(client.transition(start, expected));
    Outcome<YouTubeControlState> outcome = co_await std::move(asked);
    auto self = weak.lock();
    if (!self || !self->current(operation)) co_return;
    if (outcome.ok()) {
        const YouTubeControlState& state = outcome.value();
        const char* text = state.isComplete() ? endedText
                           : state.isLive()   ? liveText
                                              : YouTubeControl::transitioningText;
        // Accepting comes before posting, as it withdraws earlier notices; the new text then
        // stands.
        self->control_->acceptYouTubeState(state);
        self->control_->notice().post(text);
    } else {
        self->handleYouTubeError(outcome.error(), false);
    }
    // Tested again because handling the answer publishes changes, and a reset made in response
    // would have given busy_ to another operation.
    if (self->current(operation)) self->busy_.assign(false);
}

void YouTubeLifecycle::stopPoll() {
    poll_.request_stop();
    // A fresh source serves the next poll and also gives it a different token, by which an ended
    // poll is told from the current one.
    poll_ = std::stop_source();
    pollRunning_ = false;
}

void YouTubeLifecycle::startYouTubePolling() {
    stopPoll();
    pollRunning_ = true;
    const std::stop_token stop = poll_.get_token();
    spawn(
        deps_.main, poll(weak_from_this(), operation_),
        [weak = weak_from_this(), stop](Outcome<void>) {
            auto self = weak.lock();
            // A poll that was replaced may finish after its successor started; its token no longer
            // matches, so it does not mark the new one as ended.
            if (self && self->poll_.get_token() == stop) self->pollRunning_ = false;
        },
        stop);
}

// Locks the object only in short scopes, so neither the check nor the sleep keeps it alive. The
// loop ends when the object, the operation or the client is gone, or once the event is complete.
Task<void> YouTubeLifecycle::poll(Weak weak, Uuid operation) {
    while (true) {
        bool actionInFlight = false;
        {
            auto self = weak.lock();
            if (!self || !self->current(operation) || !self->client_) co_return;
            actionInFlight = self->busy_.get();
        }
        // While an action runs the check is skipped but the loop goes on, so polling resumes by
        // itself afterwards.
        if (!actionInFlight) {
            Task<void> checked = refresh(weak);
            co_await std::move(checked);
        }
        Nanoseconds interval = pendingPollInterval;
        {
            auto self = weak.lock();
            if (!self || !self->current(operation)) co_return;
            const auto& state = self->state();
            if (state && state->isComplete()) co_return;
            if (state && state->approved) interval = approvedPollInterval;
        }
        co_await sleepFor(interval);
    }
}

void YouTubeLifecycle::checkYouTubeStatus() {
    spawnTask(refresh(weak_from_this()));
}

Task<void> YouTubeLifecycle::refreshYouTubeStatus() {
    return refresh(weak_from_this());
}

Task<void> YouTubeLifecycle::refresh(Weak weak) {
    std::optional<YouTubeControlClient> client;
    Uuid operation;
    Uuid revision;
    {
        auto self = weak.lock();
        if (!self || !self->control_) co_return;
        const YouTubeControl& control = *self->control_;
        // One check at a time: a manual check during a polled one returns without asking the
        // endpoint.
        if (control.youtubeBusy().get() || control.youtubeStatusChecking().get() ||
            !self->client_) {
            co_return;
        }
        client = self->client_;
        operation = self->operation_;
        // Each check gets its own revision. Its answer counts only while both the operation and
        // this revision are still the current ones.
        revision = self->statusRevision_ = Uuid::random();
        self->statusChecking_.assign(true);
    }
    Outcome<YouTubeControlState> outcome(std::exception_ptr{});
    try {
        Task<Outcome<YouTubeControlState>> asked = attempt(client->status());
        outcome = co_await std::move(asked);
    } catch (const TaskCancelled&) {
        // Without this, a cancelled check would leave statusChecking_ set, and every later one
        // would return at the test above.
        if (auto self = weak.lock()) self->finishCheck(operation, revision);
        throw;
    }
    auto self = weak.lock();
    if (!self) co_return;
    // An answer overtaken by a reset or by a start or end is dropped, whether it is a state or an
    // error.
    if (self->currentCheck(operation, revision)) {
        if (outcome.ok()) {
            self->control_->acceptYouTubeState(outcome.value());
        } else {
            self->handleYouTubeError(outcome.error(), true);
        }
    }
    self->finishCheck(operation, revision);
}

// Only the check that still owns the flag may clear it. If check A is overtaken by a transition
// and check B starts afterwards, A's late end leaves B's flag set.
void YouTubeLifecycle::finishCheck(const Uuid& operation, const Uuid& revision) {
    if (currentCheck(operation, revision)) {
        statusChecking_.assign(false);
    }
}

void YouTubeLifecycle::handleYouTubeError(const std::exception_ptr& error, bool statusCheck) {
    // After any failure the last state counts as stale, so canStartYouTube() and canEndYouTube()
    // stay false until a new report is accepted.
    control_->forgetCheckTime();
    if (isApprovalExpired(error)) {
        // Must be read before client_ is dropped. The mark keeps restoreRememberedYouTubeControl()
        // from loading the refused credential again; a reset or an approved state lifts it.
        if (client_ && client_->isDurable()) rememberedAccessDenied_ = true;
        stopPoll();
        client_.reset();
        approval_.assign(std::nullopt);
        control_->approvalLost();
    }
    const std::string text = failureText(error);
    // Only failures of status checks are kept for withdrawal by the next approved state. The
    // notice of a failed start or end is not withdrawn that way.
    if (statusCheck) keepNotice(text);
    control_->notice().post(text);
}

void YouTubeLifecycle::restoreFailed() {
    keepNotice(restoreFailedText);
    control_->notice().post(restoreFailedText);
}

void YouTubeLifecycle::restoreRememberedYouTubeControl() {
    // An existing client is never replaced here, so repeated calls, such as after each game load,
    // do not restart the polling.
    if (!control_ || !durableYouTubeEndingAvailable() || rememberedAccessDenied_ || busy_.get() ||
        client_) {
        return;
    }
    const std::optional<Uuid> school = schoolID();
    const std::optional<std::string> event = eventID();
    if (!school || !event) return;
    std::optional<QuelvoOrganizationCredential> credential;
    try {
        credential = QuelvoOrganizationVault(*deps_.organizationStorage)
                         .load(durableServer(), schoolBinding(*school));
    } catch (...) {
        return restoreFailed();
    }
    // No credential, or one without the ending capability, is not an error: nothing is posted, and
    // client_ stays empty, which tells requestRememberedYouTubeEnding() to ask for an approval.
    if (!credential || !credential->holds(QuelvoOrganizationCapability::youtubeEnd)) return;
    // Set before the client is made, so youtubeConnectionTitle() offers to reconnect even if
    // making it fails.
    rememberedSchoolID_.assign(school);
    try {
        const GameSession& session = *control_->broadcast().gameSession().get();
        client_ = YouTubeControlClient::make(session.game.id, *event, school, credential,
                                             deps_.connection);
    } catch (...) {
        return restoreFailed();
    }
    // The client alone permits nothing; the first check brings the state that the start and end
    // gates need.
    startYouTubePolling();
}

void YouTubeLifecycle::requestRememberedYouTubeEnding() {
    if (!control_ || !durableYouTubeEndingAvailable() || busy_.get()) {
        return;
    }
    const Uuid school = *schoolID();
    // A stored credential is tried first. If a client results, or was there already, a status
    // check is all that is needed and no new approval is requested.
    restoreRememberedYouTubeControl();
    if (client_) return checkYouTubeStatus();
    // Besides clearing the old control, this lifts rememberedAccessDenied_, which would otherwise
    // block the restore at the end of laptopApproval(). It also clears laptopApproval_ and busy_,
    // so both are set after it.
    resetYouTubeControl();
    std::shared_ptr<QuelvoOrganizationModel> model;
    try {
        model = deps_.approvalModels(schoolBinding(school));
    } catch (...) {
        return control_->notice().post(preparationFailedText);
    }
    laptopApproval_.assign(model);
    control_->window().close(Sheet::broadcastSettings);
    busy_.assign(true);
    spawnTask(laptopApproval(weak_from_this(), operation_, std::move(model), deps_.computerName));
}

Task<void> YouTubeLifecycle::laptopApproval(Weak weak, Uuid operation,
                                            std::shared_ptr<QuelvoOrganizationModel> model,
                                            std::string name) {
    Task<void> asked = model->requestYouTubeEndingApproval(std::move(name));
    co_await std::move(asked);
    {
        auto self = weak.lock();
        // Cancelling does not renew the operation, so the model is compared too: once
        // laptopApproval_ is empty or holds another model, this task has nothing more to do.
        if (!self || !self->current(operation) || self->laptopApproval_.get() != model) co_return;
        // busy_ covers the request but not the wait for the operator, and the restore below
        // returns early while it is set.
        self->busy_.assign(false);
        self->control_->window().show(Sheet::youtubeLaptopApproval);
    }
    Task<void> waited = model->waitForApproval();
    co_await std::move(waited);
    auto self = weak.lock();
    if (!self || !self->current(operation) || self->laptopApproval_.get() != model) co_return;
    const auto& granted = model->capabilities().get();
    // An approval that lacks the ending capability ends the task here, with the sheet left open.
    if (std::find(granted.begin(), granted.end(), QuelvoOrganizationCapability::youtubeEnd) ==
        granted.end()) {
        co_return;
    }
    self->control_->window().close(Sheet::youtubeLaptopApproval);
    self->laptopApproval_.assign(nullptr);
    // The grant is not handed over directly: the restore reads the credential from storage, the
    // same way as after a game load.
    self->restoreRememberedYouTubeControl();
}

// Emptying laptopApproval_ is what makes a waiting laptopApproval() give up when it resumes.
void YouTubeLifecycle::cancelYouTubeLaptopApproval() {
    if (auto approval = laptopApproval_.get()) approval->suspend();
    laptopApproval_.assign(nullptr);
    if (control_) control_->window().close(Sheet::youtubeLaptopApproval);
}

Url YouTubeLifecycle::laptopApprovalPage(const Uuid& school, const std::string& code) {
    return Url::parse("https://" + std::string(youtube::administrationHost))
        ->appendingPath("settings")
        .withQueryItems(
            {{"view", "broadcasting"}, {"school", school.lowerText()}, {"deviceRequest", code}});
}

void YouTubeLifecycle::openLaptopApprovalPage() {
    const auto& approval = laptopApproval_.get();
    if (!approval) return;
    const QuelvoOrganizationModel::State& state = approval->state().get();
    // The state's text is taken as the request code only in the waiting state.
    if (state.kind != QuelvoOrganizationModel::State::Kind::waiting) return;
    deps_.urls->open(laptopApprovalPage(approval->binding().resourceId, state.text));
}

// An NFHS game without a console address falls through to YouTube Studio. There a known video, say
// abc, leads to video/abc/livestreaming, and no video to the start page.
void YouTubeLifecycle::openProviderConsole() {
    if (!control_) return;
    const auto& session = control_->broadcast().gameSession().get();
    if (session && session->nfhs) {
        if (std::optional<Url> console = session->nfhs->consoleURL()) {
            return deps_.urls->open(*console);
        }
    }
    const std::optional<std::string> video = eventID();
    const Url studio = *Url::parse(studioPage);
    deps_.urls->open(video ? studio.appendingPath("video/" + *video + "/livestreaming") : studio);
}

std::string YouTubeLifecycle::endingMethodLabel() const {
    const BroadcastState& broadcast = control_->broadcast();
    const bool ended = control_->youtubeEndConfirmed().get();
    if (broadcast.relayTestMode()) return "End in cloud console";
    if (broadcast.isNFHS())
        return ended ? "Ended \u00B7 operator confirmed" : "NFHS ending: Manual";
    // Verified needs an approved report of "complete". If the operator confirms the end while the
    // last state is still "live", the next line's label is shown.
    if (ended && approved() && state()->is("complete")) return "YouTube ended \u00B7 verified";
    if (ended) return "Ended \u00B7 operator confirmed";
    if (approved()) {
        return control_->youtubeFresh() ? "YouTube ending: In Quelvo"
                                        : "YouTube ending: Check status";
    }
    return "YouTube ending: Manual";
}

std::string YouTubeLifecycle::endingMethodDetail() const {
    if (control_->broadcast().isNFHS()) {
        return "Stop sending, then complete this event in NFHS Console. Local recording continues "
               "until Save & finish.";
    }
    // Tested before the general approved case, which also holds for a durable client but describes
    // a temporary approval.
    if (approved() && client_ && client_->isDurable()) {
        return linuxPlaces::thisComputerAtStart +
               " is approved for this school\u2019s YouTube ending until removed in Keldmoor. "
               "Quelvo checks access and the assigned event before ending it. Local recording "
               "keeps running.";
    }
    if (approved()) {
        return "Quelvo has approval to end this YouTube event. Approval is temporary and must be "
               "requested again after restarting Quelvo.";
    }
    if (durableYouTubeEndingAvailable()) {
        return "Approve this laptop once in Keldmoor to end assigned YouTube broadcasts. Approval "
               "is remembered across games and restarts. You can choose manual ending if access "
               "is unavailable.";
    }
    if (schoolYouTubeEndControl()) {
        return "Connect YouTube ending and approve " + linuxPlaces::thisComputer +
               " for this event in Keldmoor, or choose to end manually. Stopping sending alone "
               "does not end YouTube.";
    }
    return "End the event in YouTube Studio after the game. Stopping sending alone does not end "
           "YouTube.";
}

std::string YouTubeLifecycle::youtubeConnectionTitle() const {
    if (approval_.get()) return "Open approval page\u2026";
    if (!durableYouTubeEndingAvailable()) {
        return schoolYouTubeEndControl() ? "Connect YouTube ending\u2026"
                                         : "Authorize YouTube\u2026";
    }
    // A refused credential comes before the reconnect cases, since connecting again with it would
    // not help.
    if (rememberedAccessDenied_) return "Approve laptop\u2026";
    if (client_ && client_->isDurable()) return "Reconnect\u2026";
    // The remembered school must be the loaded one: after a switch from school A to school B, the
    // title asks for an approval again.
    if (rememberedSchoolID_.get() && rememberedSchoolID_.get() == schoolID()) {
        return "Reconnect\u2026";
    }
    return "Approve laptop\u2026";
}

// The order decides: a running action hides the rest, then a pending request, then a missing
// approval. Staleness is tested before the states, so a "live" read 30 seconds ago shows as
// unknown and not as confirmed.
std::string YouTubeLifecycle::youtubeLabel() const {
    if (busy_.get()) return "YouTube \u00B7 Checking\u2026";
    if (approval_.get()) {
        return "Approve request " + approval_.get()->displayCode() + " in " +
               (schoolYouTubeEndControl() ? std::string("Keldmoor")
                                          : std::string(youtube::teamSiteName));
    }
    if (!approved()) return "YouTube \u00B7 Approval required";
    if (!control_->youtubeFresh()) return "YouTube \u00B7 Status unknown \u2014 Check Status";
    const YouTubeControlState& current = *state();
    if (current.is("live")) return "YouTube \u00B7 Live confirmed";
    if (current.is("complete")) return "YouTube \u00B7 Ended confirmed";
    if (current.is("liveStarting"))
        return "YouTube \u00B7 Starting \u2014 waiting for confirmation";
    if (current.is("testStarting")) return "YouTube \u00B7 Preparing preview \u2014 please wait";
    const bool receiving = current.ingest == "active";
    // Only a reported automatic start promises one; otherwise a school's event is left to be
    // started in YouTube Studio.
    if (schoolYouTubeEndControl() && receiving && current.autoStart == true) {
        return "YouTube \u00B7 Receiving video \u2014 waiting for auto-start";
    }
    if (schoolYouTubeEndControl() && receiving) {
        return "YouTube \u00B7 Receiving video \u2014 start in YouTube Studio";
    }
    if (receiving) return "YouTube \u00B7 Receiving video \u2014 ready to start";
    return "YouTube \u00B7 Waiting for video";
}

}  // namespace quelvo
