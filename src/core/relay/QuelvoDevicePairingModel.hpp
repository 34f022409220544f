#pragma once

#include <memory>
#include <optional>
#include <string>

#include <sigc++/signal.h>

#include "base/Uuid.hpp"
#include "platform/Clock.hpp"
#include "platform/Task.hpp"
#include "relay/QuelvoDeviceApprovalVault.hpp"
#include "relay/QuelvoDevicePairingClient.hpp"

namespace quelvo {

// Version 2 pairing of this device for scorekeeping in one scope, on the main executor: a code,
// polling until the approval is saved, restoring it, checking and forgetting it. No operation
// throws; every outcome is the state and the message. Work that resumes under another
// `requestID` than it started with drops its result, `busy` included.
class QuelvoDevicePairingModel {
  public:
    struct State {
        enum class Kind { waiting, approved, idle, requesting, saved, failed };
        Kind kind = Kind::idle;
        // The code (waiting) or the scope's label (approved).
        std::string text;

        friend bool operator==(const State&, const State&) = default;
    };

    static constexpr std::size_t longestName = 80;
    static constexpr std::size_t longestScopeLabel = 120;

    // `client` and `now` outlive the model, and so does the vault's storage.
    QuelvoDevicePairingModel(QuelvoDevicePairingClient& client, std::string scopeID,
                             QuelvoDeviceApprovalVault vault, const WallClock& now);

    const State& state() const { return state_; }
    const std::optional<std::string>& message() const { return message_; }
    const Uuid& requestID() const { return requestID_; }
    bool busy() const { return busy_; }
    bool hasSavedApproval() const { return saved_.has_value(); }
    const std::string& scopeID() const { return scopeID_; }
    sigc::signal<void()>& changed() { return changed_; }

    void restore();
    Task<void> start(std::string name);
    // Polls at once, then again the request's interval after each finished poll, until the
    // request ends or is replaced; stopping the task stops the wait.
    Task<void> waitForApproval();
    Task<void> poll();
    Task<void> checkAccess();
    void cancel();
    void forget();

  private:
    void show(State::Kind kind, std::optional<std::string> message, std::string text = "");
    void endRequest(std::string message);
    void release();
    std::optional<std::string> validatedLabel(const QuelvoDeviceReply& reply) const;
    // The approval of an approved claim, saved; throws RelayPairingFailure (invalidResponse) for
    // an answer that breaks a rule and the approval's own error when it cannot be built.
    std::optional<std::string> approve(const QuelvoDeviceReply& reply);
    bool grantsNoMoreThanSaved(const QuelvoDeviceReply& reply) const;
    void withdrawn();

    QuelvoDevicePairingClient* client_;
    std::string scopeID_;
    QuelvoDeviceApprovalVault vault_;
    const WallClock* now_;
    std::optional<RelayPairingRequest> pending_;
    std::optional<QuelvoDeviceApproval> saved_;

    State state_;
    std::optional<std::string> message_;
    Uuid requestID_ = Uuid::random();
    bool busy_ = false;
    sigc::signal<void()> changed_;
};

}  // namespace quelvo
