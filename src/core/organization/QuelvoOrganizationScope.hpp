#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/Url.hpp"
#include "games/GameSession.hpp"
#include "organization/QuelvoOrganizationBinding.hpp"
#include "platform/InfoDictionary.hpp"

namespace quelvo {

// An organization this build is configured to act for: its display name, its binding and the
// origin of its organization service.
struct QuelvoOrganizationScope {
    std::string organization;
    QuelvoOrganizationBinding binding;
    // "https://" + lower-case host (+ ":" + port other than 443); no path.
    Url server;

    // The scopes under "QuelvoOrganizationScopes", in configuration order; empty unless
    // "QuelvoOrganizationConnectionsEnabled" is true. Throws RelayPairingSetupFailure
    // (invalidConfiguration) when the list or any one entry is unusable: no partial list.
    static std::vector<QuelvoOrganizationScope> read(const InfoDictionary& info);
    // The scopes of `read`, or none when the configuration cannot be read.
    static std::vector<QuelvoOrganizationScope> readOrNone(const InfoDictionary& info);
    // Whether `info` configures this very scope; an unreadable configuration configures none.
    bool isConfiguredIn(const InfoDictionary& info) const;

    // The first scope of the organization a loaded game belongs to: its school (when the school
    // event is linked to this very game) or else its team. Servers are not compared.
    static std::optional<QuelvoOrganizationScope> select(
        const std::vector<QuelvoOrganizationScope>& scopes, const GameSession& session);

    // Kind, ":" and the upper-case identifier: the operator's remembered selection.
    std::string id() const;
    // Whether `url` has this scope's origin.
    bool accepts(const Url& url) const;
    // The administrator's page for this organization's devices.
    Url administratorURL() const;

    friend bool operator==(const QuelvoOrganizationScope& a, const QuelvoOrganizationScope& b) {
        return a.organization == b.organization && a.binding == b.binding &&
               a.server.text() == b.server.text();
    }
};

}  // namespace quelvo
