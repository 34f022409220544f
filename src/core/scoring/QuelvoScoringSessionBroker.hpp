#pragma once

#include <optional>
#include <string>

#include "platform/Clock.hpp"
#include "relay/QuelvoDeviceApprovalVault.hpp"
#include "scoring/QuelvoScoringBroker.hpp"
#include "scoring/QuelvoScoringSessionClient.hpp"
#include "scoring/ScoringLeaseCache.hpp"

namespace quelvo {

// The device-approval route: this computer's approval for one scoring scope becomes a handoff
// and then a lease for the selected game, reused while more than 10 s of it remain. After every
// request the task, the generation, the selected game and the approval (read again from the
// vault, with the same token) are checked, and a stale answer is dropped with TaskCancelled or
// refused as unauthorized. The client, vault and clock outlive the broker.
class QuelvoScoringSessionBroker final : public QuelvoScoringBroker {
  public:
    QuelvoScoringSessionBroker(const QuelvoScoringSessionClient& client, std::string scopeID,
                               const QuelvoDeviceApprovalVault& vault, const WallClock& now);

    void selectGame(std::optional<Uuid> gameID) override;
    void invalidate() override;
    // Always proves access anew with a fresh lease, which it leaves cached.
    Task<QuelvoScoringPageSession> pageSession(Uuid gameID) override;
    Task<QuelvoScoringResult> execute(QuelvoScoringCommand command) override;

  private:
    std::optional<QuelvoDeviceApproval> loadApproval() const;
    // The stored approval when it grants scorekeeping, else unauthorized.
    QuelvoDeviceApproval scorekeepingApproval() const;
    // Unauthorized unless the stored approval still has `token`.
    void requireApprovalToken(const Secret& token) const;
    Task<QuelvoScoringLease> freshLease(Uuid gameID);

    const QuelvoScoringSessionClient* client_;
    std::string scopeID_;
    const QuelvoDeviceApprovalVault* vault_;
    const WallClock* now_;
    ScoringLeaseCache held_;
};

}  // namespace quelvo
