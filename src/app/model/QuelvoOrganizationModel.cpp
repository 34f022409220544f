/*
 * Takes one organization's approval from a saved credential, or a new request, to a confirmed
 * connection and its games. Operations that start over go through invalidate(), which raises
 * generation_; a coroutine that resumes after an await compares the number it captured and drops
 * its result when that has moved on. busy_ turns away a second request while a current one runs. A
 * polled credential goes to the vault before the model adopts it, and refresh() then confirms it
 * with the service. Failures become a state and a message; cancellation alone is rethrown by the
 * request steps.
 */
#include "model/QuelvoOrganizationModel.hpp"

#include <algorithm>
#include <ctime>

#include "base/JsonError.hpp"
#include "base/LinuxPlaces.hpp"
#include "organization/QuelvoScheduleError.hpp"
#include "relay/RelayDeviceVaultError.hpp"
#include "relay/RelayPairingError.hpp"
#include "youtube/YouTubeControlSettings.hpp"

namespace quelvo {

namespace {

using Capability = QuelvoOrganizationCapability;

const std::string unlockToRestoreText = "Unlock " + linuxPlaces::keyring +
                                        " and retry to restore " + linuxPlaces::thisComputer +
                                        "’s approval.";
const std::string damagedApprovalText =
    linuxPlaces::thisComputerAtStart +
    "’s saved approval can’t be read. Forget it, then request a new code.";
const std::string unlockToForgetText =
    "Unlock " + linuxPlaces::keyring + " to forget " + linuxPlaces::thisComputer + "’s approval.";
constexpr const char* scheduleDisabledText =
    "Schedule access is not enabled. Contact your administrator.";
constexpr const char* scheduleTooLargeText =
    "This school’s schedule is too large to load right now. Your approval is saved. Use the game "
    "code to load a broadcast.";
const std::string accessUnavailableText = "Access is unavailable for " + linuxPlaces::thisComputer +
                                          ". Ask an administrator to check its approval, then "
                                          "retry. Saved approval has not been deleted.";
constexpr const char* gamesFailedText =
    "Could not load your games. Saved approval is unchanged; retry when connected.";
constexpr const char* requestFailedText =
    "Could not request approval. Check your connection and retry.";
constexpr const char* broadcastRequestFailedText =
    "Broadcast approval could not be requested. Your saved scoring approval is unchanged.";
constexpr const char* youTubeEndingFailedText =
    "Could not request YouTube ending access. Existing school approval is unchanged.";
constexpr const char* codeExpiredText = "Approval code expired. Request a new code.";
const std::string notSavedText =
    "Approval could not be saved. Unlock " + linuxPlaces::keyring +
    " and request a new code; an administrator can remove the unused approval.";
constexpr const char* mismatchText =
    "Approval did not match this organization. Request a new code.";
constexpr const char* noLongerAvailableText =
    "Approval request is no longer available. Request a new code.";
constexpr const char* interruptedText =
    "Connection interrupted. Waiting for approval; retrying automatically.";

Task<void> sleepOnTaskExecutor(Nanoseconds delay) {
    co_await sleepFor(delay);
}

// Each capability once, sorted by raw value.
QuelvoOrganizationCapabilities sortedUnion(QuelvoOrganizationCapabilities a,
                                           const QuelvoOrganizationCapabilities& b) {
    a.insert(a.end(), b.begin(), b.end());
    // std::unique removes only neighbouring duplicates, so the sort has to come first. With raw
    // values a < b < c, {c, a} joined with {a, b} sorts to {a, a, b, c} and ends as {a, b, c}.
    std::sort(a.begin(), a.end(),
              [](Capability x, Capability y) { return rawValue(x) < rawValue(y); });
    a.erase(std::unique(a.begin(), a.end()), a.end());
    return a;
}

bool contains(const QuelvoOrganizationCapabilities& list, Capability capability) {
    return std::find(list.begin(), list.end(), capability) != list.end();
}

// An exception_ptr can only be examined by rethrowing it. Failures of another type give nullopt,
// which compares unequal to every code, so callers can test for one code directly. `failure` must
// not be null.
std::optional<RelayPairingError> pairingErrorOf(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const RelayPairingFailure& pairing) {
        return pairing.code();
    } catch (...) {
        return std::nullopt;
    }
}

bool isScheduleError(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const QuelvoScheduleFailure&) {
        return true;
    } catch (...) {
        return false;
    }
}

// Midnight of the local calendar day that holds `time`.
WallTime startOfLocalDay(WallTime time) {
    // Flooring to whole seconds first keeps the conversion from rounding up, which just before
    // midnight would give the next day.
    const std::time_t seconds =
        std::chrono::system_clock::to_time_t(std::chrono::floor<std::chrono::seconds>(time));
    std::tm local{};
    ::localtime_r(&seconds, &local);
    local.tm_hour = 0;
    local.tm_min = 0;
    local.tm_sec = 0;
    // -1 lets mktime work out whether daylight saving applies at midnight itself. If the clocks
    // went forward at 02:00 and `time` is 15:00, keeping its summer flag would read 00:00 as
    // summer time and give 23:00 of the day before.
    local.tm_isdst = -1;
    return std::chrono::system_clock::from_time_t(std::mktime(&local));
}

}  // namespace

std::optional<std::string> QuelvoOrganizationModel::nameProblem(std::string_view name) {
    if (QuelvoOrganizationClient::isValidDeviceName(name)) return std::nullopt;
    return "Enter a short name for " + linuxPlaces::thisComputer + ".";
}

// The base of every request: start() asks for exactly these three unless the school is covered by
// YouTube ending. refresh() needs gamesRead before it lists games.
const QuelvoOrganizationCapabilities QuelvoOrganizationModel::requestedCapabilities = {
    Capability::gamesRead, Capability::brandingRead, Capability::scorekeeping};

QuelvoOrganizationModel::YouTubeEndingScope
QuelvoOrganizationModel::YouTubeEndingScope::standard() {
    return {std::string(youtube::durableServer),
            {youtube::durableSchoolIDs.begin(), youtube::durableSchoolIDs.end()}};
}

// Marks the model busy for one operation; clears it when the operation ends by any path, while
// the generation it started at is still current.
class QuelvoOrganizationModel::BusyWhile {
  public:
    // Construct it after invalidate(), not before: the guard notes the generation it belongs to,
    // and a later invalidate() would clear busy_ and leave the guard stale.
    explicit BusyWhile(QuelvoOrganizationModel& model)
        : model_(model), generation_(model.generation_) {
        model_.busy_.assign(true);
    }
    ~BusyWhile() { release(); }
    BusyWhile(const BusyWhile&) = delete;
    BusyWhile& operator=(const BusyWhile&) = delete;

    // A stale guard must not clear the flag of a newer operation. If a guard from generation 4
    // ends after suspend() moved to 5 and another request set busy_ again, it leaves busy_ alone.
    // `released_` makes the destructor a no-op after an early release, as in poll().
    void release() {
        if (!released_ && model_.current(generation_)) model_.busy_.assign(false);
        released_ = true;
    }

  private:
    // A plain reference: the public coroutines hold a shared pointer to the model, declared before
    // the guard and so destroyed after it.
    QuelvoOrganizationModel& model_;
    std::uint64_t generation_;
    bool released_ = false;
};

// The constructor is private, so make_shared cannot reach it. The model has to be owned by a
// shared_ptr because its coroutines call shared_from_this().
std::shared_ptr<QuelvoOrganizationModel> QuelvoOrganizationModel::make(
    QuelvoOrganizationClient client, const RelayCredentialStorage& storage, bool loadCatalog,
    const WallClock& now, Sleep sleep, YouTubeEndingScope youTubeEnding) {
    return std::shared_ptr<QuelvoOrganizationModel>(new QuelvoOrganizationModel(
        std::move(client), storage, loadCatalog, now,
        sleep ? std::move(sleep) : Sleep(sleepOnTaskExecutor), std::move(youTubeEnding)));
}

// Only stores its arguments; nothing is loaded or sent before an operation is called. With
// `loadCatalog` false, refresh() stops once the approval is confirmed and acknowledged.
QuelvoOrganizationModel::QuelvoOrganizationModel(QuelvoOrganizationClient client,
                                                 const RelayCredentialStorage& storage,
                                                 bool loadCatalog, const WallClock& now,
                                                 Sleep sleep, YouTubeEndingScope youTubeEnding)
    : client_(std::move(client)),
      vault_(storage),
      loadCatalog_(loadCatalog),
      now_(&now),
      sleep_(std::move(sleep)),
      youTubeEnding_(std::move(youTubeEnding)) {}

bool QuelvoOrganizationModel::includesYouTubeEnding() const {
    const auto& schools = youTubeEnding_.durableSchoolIDs;
    return binding().kind == QuelvoOrganizationBinding::Kind::schools &&
           client_.server().text() == youTubeEnding_.durableServer &&
           std::find(schools.begin(), schools.end(), binding().resourceId) != schools.end();
}

// Four capabilities, or five where YouTube ending applies. The list is in order of appending, not
// sorted; sortedUnion() does that when a stored approval is merged in.
QuelvoOrganizationCapabilities QuelvoOrganizationModel::broadcastApprovalCapabilities() const {
    QuelvoOrganizationCapabilities capabilities = requestedCapabilities;
    capabilities.push_back(Capability::broadcastControl);
    if (includesYouTubeEnding()) capabilities.push_back(Capability::youtubeEnd);
    return capabilities;
}

// Compares with what the service last confirmed, not with the stored credential. capabilities_ is
// empty after invalidate() or a refused refresh, so the answer is then true.
bool QuelvoOrganizationModel::needsBroadcastApproval() const {
    const QuelvoOrganizationCapabilities wanted = broadcastApprovalCapabilities();
    return std::any_of(wanted.begin(), wanted.end(), [this](Capability capability) {
        return !contains(capabilities_.get(), capability);
    });
}

// Running coroutines are not stopped here; they notice the new generation when they next check it.
// busy_ has to be cleared here because their guards no longer will. The credential, the saved flag
// and the state are left to the caller.
void QuelvoOrganizationModel::invalidate() {
    ++generation_;
    pending_.reset();
    busy_.assign(false);
    message_.assign(std::nullopt);
    capabilities_.assign({});
    clearWork();
}

void QuelvoOrganizationModel::clearWork() {
    games_.assign({});
    selectedGame_.assign(std::nullopt);
}

// Follows hasSavedApproval_, so that flag has to be up to date before this is asked.
QuelvoOrganizationModel::State QuelvoOrganizationModel::restingState() const {
    return hasSavedApproval_.get() ? State::saved() : State::idle();
}

// credential_ stays in memory, so a later refresh() can go on without reading the vault again.
void QuelvoOrganizationModel::suspend() {
    invalidate();
    state_.assign(restingState());
}

// Suspending first makes a claim still under way stale, so it cannot save a credential after the
// vault entry is gone. When the vault refuses, the credential and the saved flag stay, and the
// message is set after suspend() has cleared the old one.
void QuelvoOrganizationModel::forget() {
    suspend();
    try {
        vault_.forget(client_.server(), binding());
    } catch (const std::exception&) {
        message_.assign(unlockToForgetText);
        return;
    }
    credential_.reset();
    hasSavedApproval_.assign(false);
    state_.assign(State::idle());
}

// An id that is not in the current list clears the selection.
void QuelvoOrganizationModel::select(const Uuid& eventId) {
    const auto& list = games_.get();
    const auto found = std::find_if(list.begin(), list.end(),
                                    [&](const auto& game) { return game.eventId == eventId; });
    selectedGame_.assign(found == list.end() ? std::nullopt : std::optional(*found));
}

void QuelvoOrganizationModel::restoreFailed(const std::exception_ptr& failure) {
    state_.assign(State::saved());
    try {
        std::rethrow_exception(failure);
    } catch (const RelayDeviceVaultError& error) {
        // The store could not be read, so whether an approval exists is unknown: hasSavedApproval_
        // stays false as restore() left it, while the saved state still keeps start() from
        // requesting a new one.
        if (error.kind() == RelayDeviceVaultError::Kind::storage) {
            message_.assign(unlockToRestoreText);
            return;
        }
    } catch (...) {
    }
    // An item that does not read as this organization's approval: only forgetting it helps.
    hasSavedApproval_.assign(true);
    message_.assign(damagedApprovalText);
}

// The old credential and flag are dropped before the load, so a failed load cannot leave an
// earlier approval in use. The load has no await in it, so no generation check is needed after it.
Task<void> QuelvoOrganizationModel::restore() {
    const auto keep = shared_from_this();
    if (busy_.get()) co_return;
    invalidate();
    credential_.reset();
    hasSavedApproval_.assign(false);
    try {
        credential_ = vault_.load(client_.server(), binding());
    } catch (...) {
        restoreFailed(std::current_exception());
        co_return;
    }
    hasSavedApproval_.assign(credential_.has_value());
    state_.assign(restingState());
    if (!credential_) co_return;
    Task<void> refreshing = refresh();
    co_await std::move(refreshing);
}

void QuelvoOrganizationModel::refreshFailed(const std::exception_ptr& failure) {
    clearWork();
    // The listing failed, not the approval, so the capabilities that the status call confirmed
    // stay. Other failures clear them below, and only `unauthorized` counts as a denial; a lost
    // connection falls back to saved.
    if (isScheduleError(failure)) {
        state_.assign(State::saved());
        message_.assign(scheduleTooLargeText);
        return;
    }
    capabilities_.assign({});
    const bool refused = pairingErrorOf(failure) == RelayPairingError::unauthorized;
    state_.assign(refused ? State::denied() : State::saved());
    message_.assign(refused ? accessUnavailableText : gamesFailedText);
}

// Asks for the status, acknowledges it, then lists the games, checking the generation after each
// answer. It keeps the current generation instead of raising it, so restore() and poll() can run
// it as their last step.
Task<void> QuelvoOrganizationModel::refresh() {
    const auto keep = shared_from_this();
    if (busy_.get() || !credential_) co_return;
    const std::uint64_t generation = generation_;
    BusyWhile busy(*this);
    clearWork();
    capabilities_.assign({});
    state_.assign(State::saved());
    message_.assign(std::nullopt);
    // A copy, because forget() or restore() may reset credential_ while a request is awaited.
    const QuelvoOrganizationCredential credential = *credential_;

    std::optional<QuelvoOrganizationStatus> status;
    try {
        Task<QuelvoOrganizationStatus> asked = client_.status(credential);
        status = co_await std::move(asked);
    } catch (const TaskCancelled&) {
        // Rethrown so that a cancelled task is not reported as a failed connection; the guard
        // still clears busy_ on the way out.
        throw;
    } catch (...) {
        if (current(generation)) refreshFailed(std::current_exception());
        co_return;
    }
    if (!current(generation)) co_return;
    // Set before the state, so that a listener that reacts to the connected state finds the
    // matching capabilities.
    capabilities_.assign(status->capabilities);
    state_.assign(State::connected(status->organization));

    try {
        Task<void> acknowledged = client_.acknowledge(credential);
        co_await std::move(acknowledged);
    } catch (const TaskCancelled&) {
        throw;
    } catch (...) {
        // The approval stands whether or not the service heard that it arrived.
    }
    if (!current(generation) || !loadCatalog_) co_return;
    if (!contains(status->capabilities, Capability::gamesRead)) {
        message_.assign(scheduleDisabledText);
        co_return;
    }

    // Starting at local midnight keeps games that began earlier today. The window of 1,209,600
    // seconds is 14 days of 86,400: at 15:20 on 1 May it runs from 1 May 00:00 to 15 May 00:00
    // when no clock change falls between.
    const WallTime from = startOfLocalDay(now_->now());
    std::vector<QuelvoOrganizationGame> games;
    try {
        Task<std::vector<QuelvoOrganizationGame>> listed =
            client_.games(credential, from, from + gamesWindow);
        games = co_await std::move(listed);
    } catch (const TaskCancelled&) {
        throw;
    } catch (...) {
        if (current(generation)) refreshFailed(std::current_exception());
        co_return;
    }
    if (current(generation)) games_.assign(std::move(games));
}

// Shared by the three request operations, whose frames keep the model alive while this runs. `ask`
// is called inside the try, so a throw before any request exists, such as a vault that cannot be
// read, also ends in `failed`.
Task<void> QuelvoOrganizationModel::requestApproval(ApprovalRequest ask, Failed failed) {
    invalidate();
    const std::uint64_t generation = generation_;
    BusyWhile busy(*this);
    state_.assign(State::requesting());
    std::optional<QuelvoOrganizationPending> pending;
    try {
        Task<QuelvoOrganizationPending> asked = ask();
        pending = co_await std::move(asked);
    } catch (const TaskCancelled&) {
        throw;
    } catch (...) {
        if (current(generation)) failed();
        co_return;
    }
    if (!current(generation)) co_return;
    // The code is read before `pending` is moved away on the next line.
    state_.assign(State::waiting(pending->code));
    pending_ = std::move(pending);
}

void QuelvoOrganizationModel::requestFailed(State state, const char* text) {
    state_.assign(std::move(state));
    message_.assign(text);
}

Task<void> QuelvoOrganizationModel::start(std::string name) {
    const auto keep = shared_from_this();
    // Both tests are needed: after an unreadable store the flag is false but the state is saved,
    // and a denied or waiting model must not begin again either.
    if (busy_.get() || hasSavedApproval_.get() || state_.get() != State::idle()) co_return;
    const QuelvoOrganizationCapabilities wanted =
        includesYouTubeEnding() ? broadcastApprovalCapabilities() : requestedCapabilities;
    ApprovalRequest ask = [this, name, wanted] { return client_.begin(name, wanted); };
    Failed failed = [this] { requestFailed(State::idle(), requestFailedText); };
    Task<void> requested = requestApproval(std::move(ask), std::move(failed));
    co_await std::move(requested);
}

Task<void> QuelvoOrganizationModel::requestBroadcastApproval(std::string name) {
    const auto keep = shared_from_this();
    // A pending request is refused here because requestApproval() starts with invalidate(), which
    // would throw away the code already shown.
    if (busy_.get() || pending_ || !hasSavedApproval_.get() ||
        binding().kind != QuelvoOrganizationBinding::Kind::schools || !needsBroadcastApproval()) {
        co_return;
    }
    // Asked with the stored approval; the one in use stays as it is.
    ApprovalRequest ask = [this, name] {
        const std::optional<QuelvoOrganizationCredential> loaded =
            vault_.load(client_.server(), binding());
        // Nothing has been sent at this point; the throw only takes requestApproval() to its
        // failure path, which reports it like any other failure.
        if (!loaded) throw RelayPairingFailure(RelayPairingError::unauthorized);
        // Merging in the stored capabilities keeps the upgrade from asking for less than was
        // already approved.
        return client_.upgrade(*loaded, name,
                               sortedUnion(broadcastApprovalCapabilities(), loaded->capabilities));
    };
    Failed failed = [this] { requestFailed(State::saved(), broadcastRequestFailedText); };
    Task<void> requested = requestApproval(std::move(ask), std::move(failed));
    co_await std::move(requested);
}

Task<void> QuelvoOrganizationModel::requestYouTubeEndingApproval(std::string name) {
    const auto keep = shared_from_this();
    const auto& schools = youTubeEnding_.durableSchoolIDs;
    if (busy_.get() || pending_ || binding().kind != QuelvoOrganizationBinding::Kind::schools ||
        std::find(schools.begin(), schools.end(), binding().resourceId) == schools.end() ||
        client_.server().text() != youTubeEnding_.durableServer) {
        co_return;
    }
    ApprovalRequest ask = [this, name] {
        // The model follows the vault here, since the choice below and restingState() in the
        // failure path depend on it. When the load throws, both fields keep their earlier values.
        credential_ = vault_.load(client_.server(), binding());
        hasSavedApproval_.assign(credential_.has_value());
        const QuelvoOrganizationCapabilities wanted =
            sortedUnion(broadcastApprovalCapabilities(),
                        credential_ ? credential_->capabilities : QuelvoOrganizationCapabilities{});
        return credential_ ? client_.upgrade(*credential_, name, wanted)
                           : client_.begin(name, wanted);
    };
    Failed failed = [this] { requestFailed(restingState(), youTubeEndingFailedText); };
    Task<void> requested = requestApproval(std::move(ask), std::move(failed));
    co_await std::move(requested);
}

// Ends when the request is issued, expired or refused, each of which empties pending_, or when the
// generation moves on. An interrupted claim leaves pending_ set, so the next round tries again.
Task<void> QuelvoOrganizationModel::waitForApproval() {
    const auto keep = shared_from_this();
    const std::uint64_t generation = generation_;
    while (current(generation) && pending_) {
        Task<void> polled = poll();
        co_await std::move(polled);
        // Checked before the pause as well, so that a finished request does not hold the caller
        // for another 3 seconds.
        if (!current(generation) || !pending_) co_return;
        try {
            Task<void> paused = sleep_(pollInterval);
            co_await std::move(paused);
        } catch (...) {
            // A cancelled pause ends the wait quietly. pending_ is kept, so a later call can take
            // up the same request.
            co_return;
        }
    }
}

void QuelvoOrganizationModel::dropPending(std::string message) {
    pending_.reset();
    state_.assign(restingState());
    message_.assign(std::move(message));
}

// A wrong answer or a refusal ends the request for good. Anything else changes only the message:
// the state stays waiting with the same code.
void QuelvoOrganizationModel::claimFailed(const std::exception_ptr& failure) {
    const std::optional<RelayPairingError> error = pairingErrorOf(failure);
    if (error == RelayPairingError::invalidResponse) {
        dropPending(mismatchText);
    } else if (error == RelayPairingError::unauthorized) {
        dropPending(noLongerAvailableText);
    } else {
        message_.assign(interruptedText);
    }
}

Task<void> QuelvoOrganizationModel::poll() {
    const auto keep = shared_from_this();
    if (busy_.get() || !pending_) co_return;
    // The expiry moment itself counts as expired: with expiresAt at 60,000 ms, a clock at 59,999
    // still claims and one at 60,000 drops the request.
    if (pending_->expiresAt <= millisecondsSince1970(now_->now())) {
        dropPending(codeExpiredText);
        co_return;
    }
    const std::uint64_t generation = generation_;
    BusyWhile busy(*this);
    std::optional<QuelvoOrganizationCredential> issued;
    try {
        Task<std::optional<QuelvoOrganizationCredential>> claimed = client_.claim(*pending_);
        issued = co_await std::move(claimed);
    } catch (const TaskCancelled&) {
        throw;
    } catch (...) {
        if (current(generation)) claimFailed(std::current_exception());
        co_return;
    }
    // No credential means that it has not been issued yet, so the request stays pending. The
    // generation check comes before the save so that nothing is written after forget().
    if (!issued || !current(generation)) co_return;
    try {
        // Saved before it is adopted: if this fails, the approval used so far stays in place and
        // dropPending() falls back to it.
        vault_.save(*issued);
    } catch (const std::exception&) {
        dropPending(notSavedText);
        co_return;
    }
    credential_ = std::move(issued);
    hasSavedApproval_.assign(true);
    pending_.reset();
    state_.assign(State::saved());
    // refresh() returns at once while busy_ is set, so the flag has to be given up before the
    // call.
    busy.release();
    Task<void> refreshing = refresh();
    co_await std::move(refreshing);
}

}  // namespace quelvo
