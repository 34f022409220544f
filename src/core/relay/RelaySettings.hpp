#pragma once

#include <string_view>

namespace quelvo::relay {

// Fixed texts of the pairing service of this deployment, each three lower-case letters and "_".
// The service begins every device token and every pairing ticket with one of them.
inline constexpr std::string_view deviceTokenPrefix = "qrd_";
inline constexpr std::string_view pairingTicketPrefix = "qrt_";

// The pairing service in production, exactly as the normalised origin reads.
inline constexpr std::string_view productionPairingOrigin = "https://pair.zorvanta.invalid";
// The pairing-test build: its identifier, its relay scope and the test relay's ingest.
inline constexpr std::string_view pairingTestBundleIdentifier =
    "invalid.zorvanta.quelvo.mac.pairingtest";
inline constexpr std::string_view relayTestScopeID = "quelvo-relay-test";
inline constexpr std::string_view testRelayIngestOrigin =
    "rtmps://relay-test.zorvanta.invalid:10834";

}  // namespace quelvo::relay
