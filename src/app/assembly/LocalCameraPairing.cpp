/*
 * Gathers the network context, vault and build settings into one environment, over which each
 * connect call is made. `environment_` is built from `network_` and `vault_`, so both must stay
 * declared before it.
 */
#include "assembly/LocalCameraPairing.hpp"

namespace quelvo {

LocalCameraPairing::LocalCameraPairing(Dependencies dependencies)
    : vault_(keychain_, std::move(dependencies.vaultService)),
      environment_{dependencies.main,
                   network_.context(),
                   dependencies.pool,
                   vault_,
                   LocalCameraApproval::keyLabel(dependencies.info).value_or(""),
                   std::move(dependencies.computerName)} {}

NearbyCameraPairing::Connect LocalCameraPairing::connect() const {
    return NearbyCameraPairing::over(environment_);
}

}  // namespace quelvo
