/*
 * Decodes a pending approval request and gives it a printed form that reveals none of its fields.
 */
#include "organization/QuelvoOrganizationPending.hpp"

#include <ostream>

namespace quelvo {

// The parameter stays unnamed because nothing is read from it, so the code and expiry cannot slip
// into a log either.
std::string describe(const QuelvoOrganizationPending&) {
    return "QuelvoOrganizationPending(ticket: " + std::string(redactedText) + ")";
}

std::ostream& operator<<(std::ostream& out, const QuelvoOrganizationPending& pending) {
    return out << describe(pending);
}

QuelvoOrganizationPending JsonDecode<QuelvoOrganizationPending>::decode(const JsonNode& node) {
    const JsonObjectReader object = node.object();
    return {object.required<Secret>("ticket"), object.required<std::string>("code"),
            object.required<double>("expiresAt"),
            object.required<std::vector<QuelvoOrganizationCapability>>("capabilities")};
}

}  // namespace quelvo
