#include "relay/RelayPairingModel.hpp"

#include <cmath>

#include "base/InternetDate.hpp"
#include "base/LinuxPlaces.hpp"
#include "base/Text.hpp"
#include "relay/RelayExpiry.hpp"

namespace quelvo {

namespace {

using Kind = RelayPairingModel::State::Kind;

const std::string unreadableText = "Could not read " + linuxPlaces::thisComputer +
                                   "\u2019s saved approval. Unlock " + linuxPlaces::keyring +
                                   " and try again.";
const std::string nameText = "Enter a short name for " + linuxPlaces::thisComputer + ".";
constexpr const char* requestText =
    "Could not request approval. Check your connection and try again.";
constexpr const char* expiredCodeText = "Approval code expired. Request a new code.";
constexpr const char* completionText =
    "Approval could not be completed or saved. Request a new code. An administrator can remove "
    "any unused approval.";
const std::string removedText = linuxPlaces::thisComputerAtStart +
                                "\u2019s approval expired or was removed. Request a new code.";
const std::string deniedText = "Access was denied. Could not remove the saved approval. Unlock " +
                               linuxPlaces::keyring + " and retry forgetting this device.";
const std::string forgetText =
    "Could not remove the saved approval. Unlock " + linuxPlaces::keyring + " and try again.";
constexpr const char* confirmedText = "Access confirmed by the server.";
constexpr const char* unverifiedText =
    "Could not verify access. Saved approval is unchanged; check your connection and retry.";

bool isScopeLabel(const std::optional<std::string>& label) {
    return label && !label->empty() &&
           text::characterCount(*label) <= RelayPairingModel::longestScopeLabel;
}

bool isUnauthorized(const std::exception_ptr& error) {
    return codeOf<RelayPairingError>(error) == RelayPairingError::unauthorized;
}

}  // namespace

RelayPairingModel::RelayPairingModel(std::unique_ptr<RelayPairingClient> client,
                                     RelayDeviceVault vault, const WallClock& now,
                                     std::function<void(std::optional<std::string>)> rememberScope)
    : client_(std::move(client)),
      vault_(vault),
      now_(&now),
      rememberScope_(std::move(rememberScope)),
      state_{client_ ? Kind::idle : Kind::unavailable, "", {}} {}

void RelayPairingModel::show(State state) {
    state_ = std::move(state);
    changed_.emit();
}

void RelayPairingModel::rememberScope(std::optional<std::string> scope) const {
    if (rememberScope_) rememberScope_(std::move(scope));
}

void RelayPairingModel::restore(const std::optional<std::string>& scopeID) {
    if (!client_ || !scopeID) return;
    std::optional<RelayDeviceCredential> credential;
    try {
        credential = vault_.load(client_->server(), *scopeID, now_->now());
    } catch (...) {
        fail(unreadableText);
        return;
    }
    if (!credential) {
        rememberScope(std::nullopt);
        show({Kind::idle, "", {}});
        return;
    }
    connectedScope_ = *scopeID;
    show({Kind::connected, *scopeID, credential->expiresAt()});
}

Task<void> RelayPairingModel::start(std::string name) {
    if (!client_ || connectedScope_ || state_.kind == Kind::requesting ||
        state_.kind == Kind::waiting) {
        co_return;
    }
    const std::string trimmed = text::trimmed(name);
    if (!text::isDisplayText(trimmed, longestName)) {
        fail(nameText);
        co_return;
    }
    const Uuid attempt = attempt_ = Uuid::random();
    pending_.reset();
    show({Kind::requesting, "", {}});

    std::optional<RelayPairingRequest> request;
    try {
        Task<RelayPairingRequest> begun = client_->begin(trimmed);
        request = co_await std::move(begun);
    } catch (const TaskCancelled&) {
        throw;
    } catch (...) {
    }
    if (attempt != attempt_) co_return;
    if (!request || !isUsablePairingRequest(*request, now_->now())) {
        fail(requestText);
        co_return;
    }
    pending_ = std::move(*request);
    show({Kind::waiting, pending_->code, *fromMillisecondsSince1970(pending_->expiresAt)});
}

std::optional<RelayDeviceCredential> RelayPairingModel::saveApproval(
    const RelayPairingReply& reply) const {
    if (!reply.token || !reply.deviceId || !reply.scopeId || !isScopeLabel(reply.scopeLabel) ||
        !expiresWithin(reply.expiresAt, longestApproval, now_->now())) {
        return std::nullopt;
    }
    try {
        RelayDeviceCredential credential(client_->server(), *reply.scopeId, *reply.deviceId,
                                         *fromMillisecondsSince1970(reply.expiresAt), *reply.token);
        vault_.save(credential, now_->now());
        return credential;
    } catch (...) {
        return std::nullopt;
    }
}

Task<void> RelayPairingModel::poll() {
    if (!client_ || !pending_) co_return;
    const Uuid attempt = attempt_;
    if (!(pending_->expiresAt > millisecondsSince1970(now_->now()))) {
        pending_.reset();
        fail(expiredCodeText);
        co_return;
    }
    std::optional<RelayPairingReply> reply;
    try {
        Task<RelayPairingReply> claimed = client_->claim(pending_->ticket);
        reply = co_await std::move(claimed);
    } catch (const TaskCancelled&) {
        throw;
    } catch (...) {
    }
    if (attempt != attempt_) co_return;
    if (reply && reply->status == "pending") co_return;
    const std::optional<RelayDeviceCredential> saved =
        reply && reply->status == "approved" ? saveApproval(*reply) : std::nullopt;
    pending_.reset();
    if (!saved) {
        fail(completionText);
        co_return;
    }
    rememberScope(saved->scopeID());
    connectedScope_ = saved->scopeID();
    show({Kind::connected, *reply->scopeLabel, saved->expiresAt()});
}

void RelayPairingModel::cancel() {
    attempt_ = Uuid::random();
    pending_.reset();
    checkingAccess_ = false;
    accessMessage_.reset();
    if (connectedScope_) {
        changed_.emit();
        return;
    }
    show({client_ ? Kind::idle : Kind::unavailable, "", {}});
}

bool RelayPairingModel::confirms(const RelayPairingReply& reply,
                                 const RelayDeviceCredential& saved) const {
    const double savedExpiry = millisecondsSince1970(saved.expiresAt());
    return reply.status == "active" && reply.deviceId == saved.deviceID() &&
           reply.scopeId == connectedScope_ && isScopeLabel(reply.scopeLabel) && !reply.token &&
           std::isfinite(reply.expiresAt) && std::abs(reply.expiresAt - savedExpiry) < 1 &&
           saved.expiresAt() > now_->now();
}

bool RelayPairingModel::removeSaved() const {
    try {
        vault_.forget(client_->server(), *connectedScope_);
        return true;
    } catch (...) {
        return false;
    }
}

void RelayPairingModel::denied() {
    if (!removeSaved()) {
        fail(deniedText);
        return;
    }
    connectedScope_.reset();
    rememberScope(std::nullopt);
    fail(removedText);
}

Task<void> RelayPairingModel::checkAccess() {
    if (!client_ || !connectedScope_ || checkingAccess_) co_return;
    const Uuid attempt = attempt_;
    checkingAccess_ = true;
    accessMessage_.reset();
    changed_.emit();

    std::optional<RelayDeviceCredential> saved;
    std::optional<RelayPairingReply> reply;
    std::exception_ptr failure;
    try {
        saved = vault_.load(client_->server(), *connectedScope_, now_->now());
        if (saved) {
            Task<RelayPairingReply> checked = client_->check(saved->token());
            reply = co_await std::move(checked);
        }
    } catch (const TaskCancelled&) {
        throw;
    } catch (...) {
        failure = std::current_exception();
    }
    if (attempt != attempt_) co_return;
    checkingAccess_ = false;
    if ((!failure && !saved) || isUnauthorized(failure)) {
        denied();
        co_return;
    }
    if (reply && confirms(*reply, *saved)) {
        accessMessage_ = confirmedText;
        show({Kind::connected, *reply->scopeLabel, saved->expiresAt()});
        co_return;
    }
    accessMessage_ = unverifiedText;
    changed_.emit();
}

void RelayPairingModel::forget() {
    if (!client_ || !connectedScope_) return;
    if (!removeSaved()) {
        fail(forgetText);
        return;
    }
    connectedScope_.reset();
    rememberScope(std::nullopt);
    cancel();
}

}  // namespace quelvo
