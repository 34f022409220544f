#pragma once

#include <string_view>

namespace quelvo::makerSites {

// Where administrators manage the devices of a team and of a school.
inline constexpr std::string_view teamsSiteOrigin = "https://teams.zorvanta.invalid";
inline constexpr std::string_view adminSiteOrigin = "https://admin.zorvanta.invalid";

}  // namespace quelvo::makerSites
