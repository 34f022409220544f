#pragma once

#include <string>

#include "base/Url.hpp"

namespace quelvo {

// The origin rule of the device vaults and the clients that send their credentials.
struct RelayDeviceVault {
    // The service origin of `server` (see serviceOrigin); throws RelayDeviceVaultError
    // (invalidCredential) for a URL that is not a plain https origin.
    static std::string origin(const Url& server);
    static Url originURL(const Url& server) { return *Url::parse(origin(server)); }
};

}  // namespace quelvo
