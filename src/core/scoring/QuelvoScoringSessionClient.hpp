#pragma once

#include "base/Secret.hpp"
#include "base/Url.hpp"
#include "base/Uuid.hpp"
#include "platform/Task.hpp"
#include "scoring/QuelvoScoringCommand.hpp"
#include "scoring/QuelvoScoringHandoff.hpp"
#include "scoring/QuelvoScoringLease.hpp"
#include "scoring/QuelvoScoringResult.hpp"

namespace quelvo {

// The scoring service as the device-approval route reaches it: the device token for a handoff,
// the handoff for a lease, a command under the lease. Fails with RelayPairingFailure, the
// transport's own errors or the decoder's JsonError.
class QuelvoScoringSessionClient {
  public:
    virtual ~QuelvoScoringSessionClient() = default;

    virtual const Url& server() const = 0;
    virtual Task<QuelvoScoringHandoff> issue(Secret deviceToken, Uuid gameID) const = 0;
    virtual Task<QuelvoScoringLease> exchange(Secret handoff, Uuid gameID) const = 0;
    // The result has passed `validate` against the command.
    virtual Task<QuelvoScoringResult> execute(Secret lease, QuelvoScoringCommand command) const = 0;
};

}  // namespace quelvo
