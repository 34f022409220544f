#include "relay/RelayDeviceVault.hpp"

#include "base/ServiceOrigin.hpp"
#include "relay/RelayDeviceVaultError.hpp"

namespace quelvo {

std::string RelayDeviceVault::origin(const Url& server) {
    const std::optional<std::string> origin = serviceOrigin(server);
    if (!origin) throw RelayDeviceVaultError::invalidCredential();
    return *origin;
}

}  // namespace quelvo
