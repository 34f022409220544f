#pragma once

#include <string_view>

#include "base/Uuid.hpp"

namespace quelvo::organization {

// Fixed texts of the organization service and of this build.

// Token prefixes of the service, each ending in "_".
inline constexpr std::string_view deviceTokenPrefix = "qod_";
inline constexpr std::string_view approvalTicketPrefix = "qoat_";
inline constexpr std::string_view scoringLeasePrefix = "qosl_";

// Where administrators manage the devices of a team and of a school.
inline constexpr std::string_view teamsSiteOrigin = "https://teams.zorvanta.invalid";
inline constexpr std::string_view adminSiteOrigin = "https://admin.zorvanta.invalid";

// The school of the service's own test fixtures, shown under a fixed name whatever is configured.
inline constexpr Uuid fixtureSchoolID{
    Uuid::Bytes{0, 0, 0, 0, 0, 0, 0x40, 0, 0x80, 0, 0, 0, 0, 0, 0, 0x01}};
inline constexpr std::string_view fixtureSchoolName = "Zorvanta Fixture School";

// Longest organization name, in user-perceived characters.
inline constexpr std::size_t maximumOrganizationNameLength = 120;

}  // namespace quelvo::organization
