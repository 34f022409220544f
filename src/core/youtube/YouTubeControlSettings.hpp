#pragma once

#include <array>
#include <string_view>

#include "base/Uuid.hpp"
#include "organization/OrganizationSettings.hpp"

namespace quelvo::youtube {

// Fixed values of this deployment of the YouTube control service.

// Every route of the control endpoint goes below this address.
inline constexpr std::string_view controlEndpoint =
    "https://control.zorvanta.invalid/api/quelvo/youtube-control";

// The one game without a school that may be put under YouTube control.
inline constexpr Uuid rehearsalGameID{Uuid::Bytes{0x7e, 0x21, 0x4b, 0x90, 0x0c, 0x3d, 0x4f, 0x58,
                                                  0x9a, 0x16, 0x52, 0xe8, 0x3b, 0x07, 0xc4, 0xd9}};

// The schools that end their events under a remembered school-wide approval.
inline constexpr Uuid durableSchoolID{Uuid::Bytes{0x5d, 0x2f, 0x7a, 0x10, 0x3c, 0x84, 0x4e, 0x1b,
                                                  0xa6, 0xf9, 0x0b, 0x7c, 0x2e, 0x9d, 0x4a, 0x31}};
inline constexpr Uuid durableTestSchoolID = organization::fixtureSchoolID;
inline constexpr std::array<Uuid, 2> durableSchoolIDs{durableSchoolID, durableTestSchoolID};

// The organization service origin under which school-wide approvals are saved.
inline constexpr std::string_view durableServer = "https://connections.zorvanta.invalid";

// Where per-event approvals are granted: games without a school on the team site, under the
// approving team's settings; school games in the school administration.
inline constexpr std::string_view teamSiteHost =
    organization::teamsSiteOrigin.substr(std::string_view("https://").size());
inline constexpr std::string_view administrationHost =
    organization::adminSiteOrigin.substr(std::string_view("https://").size());
inline constexpr Uuid approvingTeamID{Uuid::Bytes{0x2c, 0x9b, 0x61, 0x4e, 0xd7, 0x05, 0x43, 0x8a,
                                                  0xb2, 0x6f, 0x18, 0xc0, 0x5e, 0x93, 0x7a, 0x44}};
// How the site names itself to the operator.
inline constexpr std::string_view teamSiteName = "Teams";

// A school-wide credential is an organization device credential, so its token has that form.
inline constexpr std::string_view controlTokenPrefix = organization::deviceTokenPrefix;

bool isDurableSchool(const Uuid& school);

}  // namespace quelvo::youtube
