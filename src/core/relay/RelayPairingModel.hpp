#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <sigc++/signal.h>

#include "base/Uuid.hpp"
#include "platform/Clock.hpp"
#include "platform/Task.hpp"
#include "relay/RelayDeviceVault.hpp"
#include "relay/RelayPairingClient.hpp"

namespace quelvo {

// Version 1 relay pairing on the main executor: from this device's name to a saved, confirmed
// or forgotten relay device credential. No operation throws; every outcome is the state or the
// access message. A result that arrives after cancel() or a newer start() changes nothing.
class RelayPairingModel {
  public:
    struct State {
        enum class Kind { waiting, connected, failed, unavailable, idle, requesting };
        Kind kind = Kind::idle;
        // The code (waiting), the scope label or identifier (connected), or the sentence
        // (failed).
        std::string text;
        // The code's expiry (waiting) or the credential's (connected).
        WallTime expiresAt{};

        friend bool operator==(const State&, const State&) = default;
    };

    static constexpr std::size_t longestName = 80;
    static constexpr std::size_t longestScopeLabel = 120;
    static constexpr double longestApproval = 7'776'000;

    // `client` absent: relay pairing is off. `now` and the vault's storage outlive the model.
    RelayPairingModel(std::unique_ptr<RelayPairingClient> client, RelayDeviceVault vault,
                      const WallClock& now,
                      std::function<void(std::optional<std::string>)> rememberScope = {});

    const State& state() const { return state_; }
    bool checkingAccess() const { return checkingAccess_; }
    const std::optional<std::string>& accessMessage() const { return accessMessage_; }
    bool hasSavedApproval() const { return connectedScope_.has_value(); }
    // After every change of what the getters give.
    sigc::signal<void()>& changed() { return changed_; }

    void restore(const std::optional<std::string>& scopeID);
    Task<void> start(std::string name);
    // The Device Approval window's poll, every 5 s while it is open.
    Task<void> poll();
    void cancel();
    Task<void> checkAccess();
    void forget();

  private:
    void show(State state);
    void fail(std::string sentence) { show({State::Kind::failed, std::move(sentence), {}}); }
    // The saved credential of an approved claim, or none when the reply breaks a rule or the
    // credential cannot be saved.
    std::optional<RelayDeviceCredential> saveApproval(const RelayPairingReply& reply) const;
    bool confirms(const RelayPairingReply& reply, const RelayDeviceCredential& saved) const;
    void denied();
    bool removeSaved() const;
    void rememberScope(std::optional<std::string> scope) const;

    std::unique_ptr<RelayPairingClient> client_;
    RelayDeviceVault vault_;
    const WallClock* now_;
    std::function<void(std::optional<std::string>)> rememberScope_;
    Uuid attempt_ = Uuid::random();
    std::optional<RelayPairingRequest> pending_;
    std::optional<std::string> connectedScope_;

    State state_;
    bool checkingAccess_ = false;
    std::optional<std::string> accessMessage_;
    sigc::signal<void()> changed_;
};

}  // namespace quelvo
