/*
 * Translates each organization capability to its JSON text and back. The reverse lookup walks
 * allOrganizationCapabilities and compares what rawValue gives for each, so a text is known only
 * if the switch produces it, exactly and in the same letter case. The JSON decoder uses that
 * lookup and reports an unknown text on its node.
 */
#include "organization/QuelvoOrganizationCapability.hpp"

namespace quelvo {

std::string_view rawValue(QuelvoOrganizationCapability capability) {
    switch (capability) {
        case QuelvoOrganizationCapability::gamesRead:
            return "games.read";
        case QuelvoOrganizationCapability::brandingRead:
            return "branding.read";
        case QuelvoOrganizationCapability::rostersRead:
            return "rosters.read";
        case QuelvoOrganizationCapability::scorekeeping:
            return "scorekeeping";
        case QuelvoOrganizationCapability::broadcastControl:
            return "broadcast.control";
        case QuelvoOrganizationCapability::youtubeEnd:
            return "youtube.end";
    }
    return "";
}

std::optional<QuelvoOrganizationCapability> organizationCapability(std::string_view raw) {
    for (const QuelvoOrganizationCapability capability : allOrganizationCapabilities) {
        if (rawValue(capability) == raw) return capability;
    }
    return std::nullopt;
}

QuelvoOrganizationCapability JsonDecode<QuelvoOrganizationCapability>::decode(
    const JsonNode& node) {
    const std::optional<QuelvoOrganizationCapability> capability =
        organizationCapability(node.as<std::string>());
    // The dereference below needs a value, so it depends on fail not returning.
    if (!capability) node.fail("is not a known capability");
    return *capability;
}

}  // namespace quelvo
