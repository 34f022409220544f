#pragma once

#include <string_view>

namespace quelvo::relay {

// Fixed texts of the pairing service of this deployment, each three lower-case letters and "_".
// The service begins every device token and every pairing ticket with one of them.
inline constexpr std::string_view deviceTokenPrefix = "qrd_";
inline constexpr std::string_view pairingTicketPrefix = "qrt_";

}  // namespace quelvo::relay
