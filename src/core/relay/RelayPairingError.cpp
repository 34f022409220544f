#include "relay/RelayPairingError.hpp"

namespace quelvo {

std::string_view describe(RelayPairingError error) {
    switch (error) {
        case RelayPairingError::unavailable:
            return "The service is unavailable.";
        case RelayPairingError::invalidResponse:
            return "The service sent a reply that cannot be used.";
        case RelayPairingError::unauthorized:
            return "The service refused this device's authorization.";
    }
    return "The service request failed.";
}

std::string_view describe(RelayPairingSetupError) {
    return "The service configuration is invalid.";
}

}  // namespace quelvo
