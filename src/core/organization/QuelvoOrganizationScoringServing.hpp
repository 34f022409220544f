#pragma once

#include "base/Url.hpp"
#include "base/Uuid.hpp"
#include "organization/QuelvoOrganizationBinding.hpp"
#include "organization/QuelvoOrganizationCredential.hpp"
#include "platform/Task.hpp"
#include "scoring/QuelvoScoringCommand.hpp"
#include "scoring/QuelvoScoringLease.hpp"
#include "scoring/QuelvoScoringResult.hpp"
#include "scoring/QuelvoScoringSnapshot.hpp"

namespace quelvo {

// The organization service's scoring requests, as the organization scoring broker uses them. A
// service that cannot read a game's snapshot keeps the default, which fails with
// RelayPairingFailure (unauthorized).
class QuelvoOrganizationScoringServing {
  public:
    virtual ~QuelvoOrganizationScoringServing() = default;

    virtual const Url& server() const = 0;
    virtual const QuelvoOrganizationBinding& binding() const = 0;
    virtual Task<QuelvoScoringLease> lease(QuelvoOrganizationCredential credential,
                                           Uuid gameID) const = 0;
    virtual Task<QuelvoScoringResult> execute(QuelvoScoringLease lease,
                                              QuelvoScoringCommand command) const = 0;
    virtual Task<QuelvoScoringSnapshot> snapshot(QuelvoOrganizationCredential credential,
                                                 Uuid gameID) const;
};

}  // namespace quelvo
