/*
 * Converts a binding to and from JSON under the same two keys, both required on decoding, with the
 * kind written as its raw table value.
 */
#include "organization/QuelvoOrganizationBinding.hpp"

namespace quelvo {

nlohmann::json toJson(const QuelvoOrganizationBinding& binding) {
    return {{"kind", rawValue(binding.kind)}, {"resourceId", binding.resourceId.lowerText()}};
}

QuelvoOrganizationBinding JsonDecode<QuelvoOrganizationBinding>::decode(const JsonNode& node) {
    const JsonObjectReader object = node.object();
    return {object.required<QuelvoOrganizationBinding::Kind>("kind"),
            object.required<Uuid>("resourceId")};
}

}  // namespace quelvo
