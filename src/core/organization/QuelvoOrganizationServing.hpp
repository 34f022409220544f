/*
 * Declares the requests that take a device from asking for approval to listing games. begin yields
 * a pending request, claim exchanges it for a credential, and the remaining requests present that
 * credential. Arguments are passed by value, so a suspended task owns its copies and does not
 * depend on the caller's variables.
 */
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/InternetDate.hpp"
#include "base/Url.hpp"
#include "organization/QuelvoOrganizationBinding.hpp"
#include "organization/QuelvoOrganizationCapability.hpp"
#include "organization/QuelvoOrganizationCredential.hpp"
#include "organization/QuelvoOrganizationGame.hpp"
#include "organization/QuelvoOrganizationPending.hpp"
#include "organization/QuelvoOrganizationStatus.hpp"
#include "platform/Task.hpp"

namespace quelvo {

// The organization service's device approval and games requests. A service that cannot upgrade
// or acknowledge an approval keeps the defaults, which fail with RelayPairingFailure
// (unavailable).
class QuelvoOrganizationServing {
  public:
    virtual ~QuelvoOrganizationServing() = default;

    // The scoring interface declares this same pair, and a class that derives from both can answer
    // for both with one override each.
    virtual const Url& server() const = 0;
    virtual const QuelvoOrganizationBinding& binding() const = 0;
    virtual Task<QuelvoOrganizationPending> begin(
        std::string name, QuelvoOrganizationCapabilities capabilities) const = 0;
    // Returns a pending request like begin, not a changed credential.
    virtual Task<QuelvoOrganizationPending> upgrade(
        QuelvoOrganizationCredential credential, std::string name,
        QuelvoOrganizationCapabilities capabilities) const;
    virtual Task<void> acknowledge(QuelvoOrganizationCredential credential) const;
    // Callers must handle an empty result: a claim can complete without yielding a credential.
    virtual Task<std::optional<QuelvoOrganizationCredential>> claim(
        QuelvoOrganizationPending pending) const = 0;
    virtual Task<QuelvoOrganizationStatus> status(
        QuelvoOrganizationCredential credential) const = 0;
    virtual Task<std::vector<QuelvoOrganizationGame>> games(QuelvoOrganizationCredential credential,
                                                            SystemTime from,
                                                            SystemTime until) const = 0;
};

}  // namespace quelvo
