#pragma once

#include <string>

#include "base/Url.hpp"

namespace quelvo {

// Where the cloud relay test contributes: the relay control service and the relay's RTMPS
// origin.
struct RelayContributionConfiguration {
    Url control;
    std::string origin;
};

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
