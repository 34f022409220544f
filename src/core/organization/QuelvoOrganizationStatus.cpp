/*
 * Decodes the service's status answer by type alone, leaving the comparison with the credential to
 * the status request.
 */
#include "organization/QuelvoOrganizationStatus.hpp"

namespace quelvo {

QuelvoOrganizationStatus JsonDecode<QuelvoOrganizationStatus>::decode(const JsonNode& node) {
    const JsonObjectReader object = node.object();
    return {object.required<Uuid>("deviceId"),
            object.required<QuelvoOrganizationBinding>("binding"),
            object.required<std::vector<QuelvoOrganizationCapability>>("capabilities"),
            object.required<std::string>("organization")};
}

}  // namespace quelvo
