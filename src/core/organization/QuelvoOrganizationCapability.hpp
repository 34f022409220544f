#pragma once

#include <array>
#include <optional>
#include <set>
#include <string_view>
#include <vector>

#include "base/EnumTable.hpp"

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

struct QuelvoOrganizationCapabilityRow {
    QuelvoOrganizationCapability value;
    std::string_view raw;
};

// In JSON a text outside the table fails the whole document: no capability is skipped.
template <>
struct EnumRows<QuelvoOrganizationCapability> {
    using Capability = QuelvoOrganizationCapability;
    static constexpr EnumTable table{std::array<QuelvoOrganizationCapabilityRow, 6>{{
        {Capability::gamesRead, "games.read"},
        {Capability::brandingRead, "branding.read"},
        {Capability::rostersRead, "rosters.read"},
        {Capability::scorekeeping, "scorekeeping"},
        {Capability::broadcastControl, "broadcast.control"},
        {Capability::youtubeEnd, "youtube.end"},
    }}};
    static constexpr std::string_view refusal = "is not a known capability";
};

inline constexpr auto allOrganizationCapabilities =
    EnumRows<QuelvoOrganizationCapability>::table.values();

// Nothing for a text outside the table.
inline std::optional<QuelvoOrganizationCapability> organizationCapability(std::string_view raw) {
    return enumFromRaw<QuelvoOrganizationCapability>(raw);
}

using QuelvoOrganizationCapabilities = std::vector<QuelvoOrganizationCapability>;

inline bool repeatsNoCapability(const QuelvoOrganizationCapabilities& capabilities) {
    return std::set(capabilities.begin(), capabilities.end()).size() == capabilities.size();
}

// The same capabilities, each once, in any order.
inline bool sameCapabilities(const QuelvoOrganizationCapabilities& a,
                             const QuelvoOrganizationCapabilities& b) {
    return repeatsNoCapability(a) && repeatsNoCapability(b) &&
           std::set(a.begin(), a.end()) == std::set(b.begin(), b.end());
}

}  // namespace quelvo
