#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/InfoDictionary.hpp"
#include "relay/RelayContributionConfiguration.hpp"

namespace quelvo {

// The cloud relay test a pairing-test build carries: where it contributes, its scope, its
// five-digit code and how long it may send.
struct RelayOperatorConfiguration {
    static constexpr const char* builtInCode = "40619";
    static constexpr int builtInMaximumSeconds = 840;

    RelayContributionConfiguration contribution;
    std::string scopeID;
    std::string code;
    int maximumSeconds = builtInMaximumSeconds;

    // None unless "QuelvoRelayOperatorTestEnabled" is true. Throws RelayPairingSetupFailure
    // (invalidConfiguration) for a switch of another type, another bundle identifier than the
    // pairing-test build's, relay pairing switched off or pointed anywhere but the production
    // origin; the relay pairing configuration's and the contribution's own failures pass.
    static std::optional<RelayOperatorConfiguration> read(const InfoDictionary& info);

    // Exactly the test's code, character for character.
    bool accepts(std::string_view candidate) const { return candidate == code; }
};

}  // namespace quelvo
