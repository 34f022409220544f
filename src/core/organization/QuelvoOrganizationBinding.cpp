#include "organization/QuelvoOrganizationBinding.hpp"

namespace quelvo {

std::string_view rawValue(QuelvoOrganizationBinding::Kind kind) {
    return kind == QuelvoOrganizationBinding::Kind::schools ? "schools" : "teams";
}

std::optional<QuelvoOrganizationBinding::Kind> organizationKind(std::string_view raw) {
    if (raw == "schools") return QuelvoOrganizationBinding::Kind::schools;
    if (raw == "teams") return QuelvoOrganizationBinding::Kind::teams;
    return std::nullopt;
}

nlohmann::json toJson(const QuelvoOrganizationBinding& binding) {
    return {{"kind", rawValue(binding.kind)}, {"resourceId", binding.resourceId.lowerText()}};
}

QuelvoOrganizationBinding JsonDecode<QuelvoOrganizationBinding>::decode(const JsonNode& node) {
    const JsonObjectReader object = node.object();
    const JsonNode kindNode = object.field("kind");
    const std::optional<QuelvoOrganizationBinding::Kind> kind =
        organizationKind(kindNode.as<std::string>());
    if (!kind) kindNode.fail("is not an organization kind");
    return {*kind, object.required<Uuid>("resourceId")};
}

}  // namespace quelvo
