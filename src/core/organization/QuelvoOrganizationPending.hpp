#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "base/JsonReader.hpp"
#include "base/Secret.hpp"
#include "organization/QuelvoOrganizationCapability.hpp"

namespace quelvo {

// An approval request that waits for an administrator. Its contents are checked by the
// approval exchange that receives it, not here.
struct QuelvoOrganizationPending {
    // Sent as the claim's bearer token.
    Secret ticket;
    // Shown to the operator while the request waits.
    std::string code;
    // Milliseconds since 1970; JSON integers are read too.
    double expiresAt = 0;
    std::vector<QuelvoOrganizationCapability> capabilities;
};

// Always "QuelvoOrganizationPending(ticket: [redacted])": no field is printed.
std::string describe(const QuelvoOrganizationPending& pending);
std::ostream& operator<<(std::ostream& out, const QuelvoOrganizationPending& pending);

template <>
struct JsonDecode<QuelvoOrganizationPending> {
    static QuelvoOrganizationPending decode(const JsonNode& node);
};

}  // namespace quelvo
