/*
 * Drives pairing from requesting a code, through polling until an administrator approves, to
 * storing the approval and later checking that it still holds. The busy flag lets one network step
 * run at a time, the pending request holds the code being waited on, and the saved approval
 * mirrors what the vault holds. Each coroutine notes the request identifier before it waits and
 * gives up if it has changed afterwards, which is how cancel and forget silence late answers.
 * State changes are announced through one signal after the fields are set.
 */
#include "relay/QuelvoDevicePairingModel.hpp"

#include <set>

#include "base/InternetDate.hpp"
#include "base/LinuxPlaces.hpp"
#include "base/Text.hpp"

namespace quelvo {

namespace {

using Kind = QuelvoDevicePairingModel::State::Kind;

const std::string unreadableText = "Unlock " + linuxPlaces::keyring + " to read " +
                                   linuxPlaces::thisComputer + "\u2019s approval.";
constexpr const char* rememberedText =
    "Approval remembered. Checking access requires a connection.";
const std::string nameText = "Enter a short name for " + linuxPlaces::thisComputer + ".";
constexpr const char* requestText = "Could not request approval. Check your connection and retry.";
constexpr const char* expiredText = "Approval code expired. Request a new code.";
const std::string unsavedText =
    "Approval could not be saved in " + linuxPlaces::keyring +
    ". Unlock it and request a new code. An administrator can remove the unused approval.";
constexpr const char* mismatchText =
    "Approval did not match this school/team or permission. Request a new code.";
constexpr const char* goneText = "Approval request is no longer available. Request a new code.";
constexpr const char* interruptedText =
    "Connection interrupted. Still waiting for approval; retrying automatically.";
constexpr const char* noScorekeepingText =
    "Scorekeeping is not enabled for this approval. Contact your administrator.";
const std::string removedText =
    linuxPlaces::thisComputerAtStart +
    "\u2019s access was removed. Ask an administrator to approve it again.";
const std::string deniedText = "Access denied. Unlock " + linuxPlaces::keyring + ", then remove " +
                               linuxPlaces::thisComputer + "\u2019s saved approval.";
constexpr const char* unverifiedText =
    "Could not verify access. Your saved approval is unchanged; retry when connected.";
const std::string forgetText = "Unlock " + linuxPlaces::keyring + " to remove " +
                               linuxPlaces::thisComputer + "\u2019s saved approval.";

// Used both as what is asked for and as what an approval must grant, so the two cannot drift
// apart.
const std::vector<QuelvoDeviceCapability> scorekeepingOnly{QuelvoDeviceCapability::scorekeeping};

// Thrown inside the try blocks of poll and checkAccess and handled there: it ends a pending
// request, but leaves a saved approval in place.
[[noreturn]] void mismatch() {
    throw RelayPairingFailure(RelayPairingError::invalidResponse);
}

// An interval of 0 would make the wait loop poll without a pause; 1 and 30 are still accepted, 31
// is not.
bool hasPollInterval(const RelayPairingRequest& request) {
    return request.pollIntervalSeconds >= 1 && request.pollIntervalSeconds <= 30;
}

}  // namespace

QuelvoDevicePairingModel::QuelvoDevicePairingModel(QuelvoDevicePairingClient& client,
                                                   std::string scopeID,
                                                   QuelvoDeviceApprovalVault vault,
                                                   const WallClock& now)
    : client_(&client), scopeID_(std::move(scopeID)), vault_(vault), now_(&now) {}

// Sets state and message before the signal, so listeners see both together. It leaves the busy
// flag alone, so callers finishing a step must clear that first.
void QuelvoDevicePairingModel::show(Kind kind, std::optional<std::string> message,
                                    std::string text) {
    state_ = {kind, std::move(text)};
    message_ = std::move(message);
    changed_.emit();
}

void QuelvoDevicePairingModel::release() {
    busy_ = false;
    changed_.emit();
}

void QuelvoDevicePairingModel::endRequest(std::string message) {
    // Dropping the request also ends waitForApproval, which stops once nothing is pending.
    pending_.reset();
    show(Kind::failed, std::move(message));
}

void QuelvoDevicePairingModel::restore() {
    if (busy_ || pending_) return;
    try {
        // If loading throws, the assignment never happens and the approval held in memory stays as
        // it was.
        saved_ = vault_.load(client_->server(), scopeID_);
    } catch (...) {
        show(Kind::failed, unreadableText);
        return;
    }
    if (saved_) {
        // Shown as saved, not approved, because the server has not been asked yet.
        show(Kind::saved, rememberedText);
    } else {
        show(Kind::idle, std::nullopt);
    }
}

Task<void> QuelvoDevicePairingModel::start(std::string name) {
    if (busy_ || saved_ || pending_) co_return;
    const std::string trimmed = text::trimmed(name);
    if (!text::isDisplayText(trimmed, longestName)) {
        show(Kind::failed, nameText);
        co_return;
    }
    // A fresh identifier makes this the current request; every check after a wait compares against
    // it.
    const Uuid mark = requestID_ = Uuid::random();
    busy_ = true;
    show(Kind::requesting, std::nullopt);

    // Stays empty when the call fails, so that a failed call and an unusable reply share one path
    // below. Only cancellation is passed on.
    std::optional<RelayPairingRequest> request;
    try {
        Task<RelayPairingRequest> begun = client_->begin(trimmed, scorekeepingOnly);
        request = co_await std::move(begun);
    } catch (const TaskCancelled&) {
        if (mark == requestID_) {
            busy_ = false;
            show(Kind::failed, requestText);
        }
        throw;
    } catch (...) {
    }
    // After a cancel the busy flag may already belong to a newer request, so it must not be
    // touched here.
    if (mark != requestID_) co_return;
    busy_ = false;
    if (!request || !isUsablePairingRequest(*request, now_->now()) || !hasPollInterval(*request)) {
        show(Kind::failed, requestText);
        co_return;
    }
    pending_ = std::move(*request);
    show(Kind::waiting, message_, pending_->code);
}

Task<void> QuelvoDevicePairingModel::waitForApproval() {
    const Uuid mark = requestID_;
    while (mark == requestID_ && pending_) {
        // Copied first because poll may drop the pending request. With an interval of 5, the first
        // poll runs at once and each later one starts 5 seconds after the previous one has
        // finished.
        const std::int64_t interval = pending_->pollIntervalSeconds;
        Task<void> polled = poll();
        co_await std::move(polled);
        if (mark != requestID_ || !pending_) co_return;
        co_await sleepFor(std::chrono::seconds(interval));
    }
}

std::optional<std::string> QuelvoDevicePairingModel::validatedLabel(
    const QuelvoDeviceReply& reply) const {
    // The label doubles as the verdict: it is returned only for a durable approval of this scope
    // with no expiry and a displayable label.
    if (reply.scopeId != scopeID_ || reply.durable != true || reply.expiresAt ||
        !reply.scopeLabel || !text::isDisplayText(*reply.scopeLabel, longestScopeLabel)) {
        return std::nullopt;
    }
    return reply.scopeLabel;
}

// Has two ways to fail: a reply that does not fit throws, while an empty result means only that
// the vault could not save. The caller relies on this to choose its message.
std::optional<std::string> QuelvoDevicePairingModel::approve(const QuelvoDeviceReply& reply) {
    const std::optional<std::string> label = validatedLabel(reply);
    // The capabilities must be exactly what was requested; scorekeeping with broadcast added is
    // refused too.
    if (!reply.token || !reply.deviceId || !label || reply.capabilities != scorekeepingOnly) {
        mismatch();
    }
    QuelvoDeviceApproval approval = QuelvoDeviceApproval::make(
        client_->server(), scopeID_, *reply.deviceId, scorekeepingOnly, *reply.token);
    try {
        vault_.save(approval);
    } catch (...) {
        return std::nullopt;
    }
    // Set only after the write succeeded, so memory never claims an approval that storage did not
    // take.
    saved_ = std::move(approval);
    return label;
}

Task<void> QuelvoDevicePairingModel::poll() {
    if (busy_ || !pending_) co_return;
    // The expiry moment itself counts as expired: with expiresAt 1000, a poll at 999 still goes
    // out and one at 1000 ends the request.
    if (!(pending_->expiresAt > millisecondsSince1970(now_->now()))) {
        endRequest(expiredText);
        co_return;
    }
    const Uuid mark = requestID_;
    busy_ = true;
    changed_.emit();
    std::exception_ptr failure;
    try {
        // The ticket is passed as a copy: the pending request needs it for the next poll, and a
        // cancel may drop that request during the wait.
        Task<QuelvoDeviceReply> claimed = client_->claim(pending_->ticket);
        const QuelvoDeviceReply reply = co_await std::move(claimed);
        if (mark != requestID_) co_return;
        busy_ = false;
        if (reply.status == "pending") {
            // Keeps the kind and the code on screen but clears the message, so an earlier
            // interruption notice disappears once the server answers again.
            show(state_.kind, std::nullopt, state_.text);
            co_return;
        }
        if (reply.status != "approved") mismatch();
        const std::optional<std::string> label = approve(reply);
        if (!label) {
            endRequest(unsavedText);
            co_return;
        }
        pending_.reset();
        show(Kind::approved, std::nullopt, *label);
        co_return;
    } catch (const TaskCancelled&) {
        // A stopped wait leaves the state as it was, ready for the next poll or check.
        if (mark == requestID_) release();
        throw;
    } catch (...) {
        // Handled after the try block, where the identifier is checked before a failure may change
        // the state.
        failure = std::current_exception();
    }
    if (mark != requestID_) co_return;
    busy_ = false;
    const std::optional<RelayPairingError> code = codeOf<RelayPairingError>(failure);
    if (code == RelayPairingError::invalidResponse) {
        endRequest(mismatchText);
    } else if (code == RelayPairingError::unauthorized) {
        endRequest(goneText);
    } else {
        // Other failures keep the pending request, so the wait loop tries again after its
        // interval.
        show(state_.kind, interruptedText, state_.text);
    }
}

// Needs a saved approval. A repeated capability fails, as does one the saved approval lacks; an
// empty list passes, and checkAccess then reports that scorekeeping is not enabled.
bool QuelvoDevicePairingModel::grantsNoMoreThanSaved(const QuelvoDeviceReply& reply) const {
    if (!reply.capabilities) return false;
    const std::set<QuelvoDeviceCapability> distinct(reply.capabilities->begin(),
                                                    reply.capabilities->end());
    if (distinct.size() != reply.capabilities->size()) return false;
    for (const QuelvoDeviceCapability capability : distinct) {
        if (!saved_->holds(capability)) return false;
    }
    return true;
}

void QuelvoDevicePairingModel::withdrawn() {
    try {
        // Removes the stored item first. If that fails, the approval stays in memory too, so
        // access can be checked or the approval forgotten again.
        vault_.forget(client_->server(), scopeID_);
    } catch (...) {
        show(Kind::failed, deniedText);
        return;
    }
    saved_.reset();
    show(Kind::failed, removedText);
}

Task<void> QuelvoDevicePairingModel::checkAccess() {
    if (busy_ || !saved_) co_return;
    const Uuid mark = requestID_;
    busy_ = true;
    changed_.emit();
    std::exception_ptr failure;
    try {
        Task<QuelvoDeviceReply> checked = client_->check(saved_->token);
        const QuelvoDeviceReply reply = co_await std::move(checked);
        // Past this check the saved approval is the one that was sent: restore does nothing while
        // busy, and forget changes the identifier before it drops the approval.
        if (mark != requestID_) co_return;
        busy_ = false;
        const std::optional<std::string> label = validatedLabel(reply);
        // A check must describe the same device and must not bring a new token. A reply that fails
        // here is treated like a lost connection, and the approval is kept.
        if (reply.status != "active" || reply.token || reply.deviceId != saved_->deviceID ||
            !label || !grantsNoMoreThanSaved(reply)) {
            mismatch();
        }
        const bool scorekeeping =
            std::find(reply.capabilities->begin(), reply.capabilities->end(),
                      QuelvoDeviceCapability::scorekeeping) != reply.capabilities->end();
        if (scorekeeping) {
            show(Kind::approved, std::nullopt, *label);
        } else {
            // The approval is still valid and stays stored, but it is not shown as approved
            // without scorekeeping.
            show(Kind::saved, noScorekeepingText);
        }
        co_return;
    } catch (const TaskCancelled&) {
        // A stopped wait leaves the state as it was, ready for the next poll or check.
        if (mark == requestID_) release();
        throw;
    } catch (...) {
        failure = std::current_exception();
    }
    if (mark != requestID_) co_return;
    busy_ = false;
    // Only an explicit refusal of the token removes the approval; being offline or getting an odd
    // reply must not cost the user a new pairing.
    if (codeOf<RelayPairingError>(failure) == RelayPairingError::unauthorized) {
        withdrawn();
    } else {
        show(Kind::saved, unverifiedText);
    }
}

void QuelvoDevicePairingModel::cancel() {
    // Does not stop a running call; its answer is ignored because its identifier is now old. That
    // coroutine will no longer clear the busy flag, so it is cleared here.
    requestID_ = Uuid::random();
    pending_.reset();
    busy_ = false;
    show(saved_ ? Kind::saved : Kind::idle, std::nullopt);
}

void QuelvoDevicePairingModel::forget() {
    // Comes first so that an approval arriving late cannot be saved again after the removal.
    cancel();
    try {
        vault_.forget(client_->server(), scopeID_);
    } catch (...) {
        // The approval stays in memory when the vault cannot remove it, so forget can be repeated.
        show(Kind::failed, forgetText);
        return;
    }
    saved_.reset();
    show(Kind::idle, std::nullopt);
}

}  // namespace quelvo
