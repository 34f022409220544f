#pragma once

#include <optional>

#include "organization/QuelvoOrganizationCredential.hpp"
#include "organization/QuelvoOrganizationScoringServing.hpp"
#include "organization/QuelvoOrganizationVault.hpp"
#include "platform/Clock.hpp"
#include "scoring/QuelvoScoringBroker.hpp"
#include "scoring/ScoringLeaseCache.hpp"

namespace quelvo {

// The organization route: the organization credential in the vault, read again for every step,
// obtains leases for the selected game, reused while more than 10 s of them remain, and reads
// snapshots. An answer counts only when, on arrival, the same game is selected, the broker was
// not invalidated, the task was not cancelled and the credential is still the very one the
// request was made with. The client, vault and clock outlive the broker.
class QuelvoOrganizationScoringBroker final : public QuelvoScoringBroker {
  public:
    QuelvoOrganizationScoringBroker(const QuelvoOrganizationScoringServing& client,
                                    const QuelvoOrganizationVault& vault, const WallClock& now);

    void selectGame(std::optional<Uuid> gameID) override;
    void invalidate() override;
    // Always a fresh lease, which it leaves cached; the session offers snapshot reads.
    Task<QuelvoScoringPageSession> pageSession(Uuid gameID) override;
    Task<QuelvoScoringResult> execute(QuelvoScoringCommand command) override;
    // Under the credential alone: neither uses nor fills the lease cache.
    Task<QuelvoScoringSnapshot> snapshot(Uuid gameID) override;

  private:
    // The saved credential when it grants scorekeeping; otherwise the cache is dropped and the
    // call is unauthorized. Vault failures pass through with the cache kept.
    QuelvoOrganizationCredential approval();
    // TaskCancelled when the work is stale; unauthorized, with the cache dropped, when the
    // credential was replaced meanwhile.
    void current(const Uuid& generation, const Uuid& gameID, const Secret& token);
    Task<QuelvoScoringLease> freshLease(Uuid gameID);

    const QuelvoOrganizationScoringServing* client_;
    const QuelvoOrganizationVault* vault_;
    const WallClock* now_;
    ScoringLeaseCache held_;
};

}  // namespace quelvo
