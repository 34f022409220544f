#pragma once

#include <string_view>

namespace quelvo {

// The form of the organization service's opaque tokens (device tokens, approval tickets, scoring
// leases): `prefix`, then 43 characters (32 bytes in unpadded URL-safe Base64), every character
// of the whole text an ASCII letter, a digit, "_" or "-". Checked before a token is kept or sent.
bool validOrganizationSecret(std::string_view value, std::string_view prefix);

}  // namespace quelvo
