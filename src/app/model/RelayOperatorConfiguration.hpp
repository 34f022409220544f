#pragma once

#include <string>

#include "relay/RelayContributionConfiguration.hpp"

namespace quelvo {

// The relay test a pairing-test build carries: its scope, its five-digit code and how long it
// may send.
struct RelayOperatorConfiguration {
    // The bundle identifier of the pairing-test build, a setting of the build.
    static constexpr const char* pairingTestIdentifier = "invalid.zorvanta.Quelvo.pairing-test";
    static constexpr const char* builtInCode = "40619";
    static constexpr int builtInMaximumSeconds = 840;

    RelayContributionConfiguration contribution;
    std::string scopeID;
    std::string code;
    int maximumSeconds = builtInMaximumSeconds;
};

}  // namespace quelvo
