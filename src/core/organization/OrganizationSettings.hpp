#pragma once

#include <string_view>

#include "base/MakerSites.hpp"
#include "base/Uuid.hpp"
#include "scoring/ScoringSettings.hpp"

namespace quelvo::organization {

// Fixed texts of the organization service and of this build.

// Token prefixes of the service, each ending in "_".
inline constexpr std::string_view deviceTokenPrefix = "qod_";
inline constexpr std::string_view approvalTicketPrefix = "qoat_";
inline constexpr std::string_view scoringLeasePrefix = scoring::leaseTokenPrefix;

// Where administrators manage the devices of a team and of a school.
inline constexpr std::string_view teamsSiteOrigin = makerSites::teamsSiteOrigin;
inline constexpr std::string_view adminSiteOrigin = makerSites::adminSiteOrigin;

// The school of the service's own test fixtures, shown under a fixed name whatever is configured.
inline constexpr Uuid fixtureSchoolID{
    Uuid::Bytes{0, 0, 0, 0, 0, 0, 0x40, 0, 0x80, 0, 0, 0, 0, 0, 0, 0x01}};
inline constexpr std::string_view fixtureSchoolName = "Zorvanta Fixture School";

// The one school of the built-in private broadcast game, and that game.
inline constexpr Uuid privateBroadcastSchoolID{Uuid::Bytes{0x3c, 0x5e, 0x1a, 0x90, 0x7b, 0x24, 0x4d,
                                                           0x61, 0x9f, 0x08, 0x2e, 0x4b, 0x6a, 0xd1,
                                                           0x73, 0xc5}};
inline constexpr Uuid privateBroadcastGameID{Uuid::Bytes{0x8a, 0x41, 0xf2, 0x06, 0x53, 0xcd, 0x4e,
                                                         0x97, 0xb1, 0x3a, 0x0c, 0x68, 0xe5, 0x29,
                                                         0xd4, 0x7f}};

// Longest organization name, in user-perceived characters.
inline constexpr std::size_t maximumOrganizationNameLength = 120;

}  // namespace quelvo::organization
