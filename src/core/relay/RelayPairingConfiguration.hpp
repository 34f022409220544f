#pragma once

#include <optional>

#include "base/Url.hpp"
#include "platform/InfoDictionary.hpp"

namespace quelvo {

// Where relay pairing goes when the build switches it on.
struct RelayPairingConfiguration {
    // The normalised origin of the pairing service.
    Url server;

    // None unless "QuelvoRelayPairingEnabled" is true. A switch of another type than a Boolean,
    // or an enabled build whose "QuelvoRelayControlOrigin" is missing, not a text or not a plain
    // https origin, throws RelayPairingSetupFailure (invalidConfiguration).
    static std::optional<RelayPairingConfiguration> read(const InfoDictionary& info);
};

// The Boolean switch `key`: none when absent; RelayPairingSetupFailure (invalidConfiguration)
// when present with another type.
std::optional<bool> buildSwitch(const InfoDictionary& info, const std::string& key);

}  // namespace quelvo
