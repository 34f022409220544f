#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "base/JsonReader.hpp"

namespace quelvo {

// What an approval lets this device do for an organization.
enum class QuelvoOrganizationCapability {
    gamesRead,
    brandingRead,
    rostersRead,
    scorekeeping,
    broadcastControl,
    youtubeEnd,
};

inline constexpr std::array<QuelvoOrganizationCapability, 6> allOrganizationCapabilities{
    QuelvoOrganizationCapability::gamesRead,        QuelvoOrganizationCapability::brandingRead,
    QuelvoOrganizationCapability::rostersRead,      QuelvoOrganizationCapability::scorekeeping,
    QuelvoOrganizationCapability::broadcastControl, QuelvoOrganizationCapability::youtubeEnd,
};

// "games.read", "branding.read", ...
std::string_view rawValue(QuelvoOrganizationCapability capability);
// Nothing for a text outside the table.
std::optional<QuelvoOrganizationCapability> organizationCapability(std::string_view raw);

// A text outside the table fails the whole document: no capability is skipped.
template <>
struct JsonDecode<QuelvoOrganizationCapability> {
    static QuelvoOrganizationCapability decode(const JsonNode& node);
};

}  // namespace quelvo
