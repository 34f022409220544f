#include "relay/RelayPairingConfiguration.hpp"

#include "base/ServiceOrigin.hpp"
#include "relay/RelayPairingError.hpp"

namespace quelvo {

namespace {

[[noreturn]] void invalid() {
    throw RelayPairingSetupFailure(RelayPairingSetupError::invalidConfiguration);
}

}  // namespace

std::optional<bool> buildSwitch(const InfoDictionary& info, const std::string& key) {
    if (!info.contains(key)) return std::nullopt;
    const std::optional<bool> value = info.boolean(key);
    if (!value) invalid();
    return value;
}

std::optional<RelayPairingConfiguration> RelayPairingConfiguration::read(
    const InfoDictionary& info) {
    if (!buildSwitch(info, "QuelvoRelayPairingEnabled").value_or(false)) return std::nullopt;
    const std::optional<std::string> written = info.string("QuelvoRelayControlOrigin");
    if (!written) invalid();
    const std::optional<std::string> origin = serviceOrigin(std::string_view(*written));
    if (!origin) invalid();
    const std::optional<Url> server = Url::parse(*origin);
    if (!server) invalid();
    return RelayPairingConfiguration{*server};
}

}  // namespace quelvo
