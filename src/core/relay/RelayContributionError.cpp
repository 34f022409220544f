/*
 * Maps relay contribution errors to fixed sentences that carry no request data.
 */
#include "relay/RelayContributionError.hpp"

namespace quelvo {

std::string_view describe(RelayContributionError error) {
    switch (error) {
        case RelayContributionError::unavailable:
            return "The relay is unavailable.";
        case RelayContributionError::invalidResponse:
            return "The relay's grant was not usable.";
        case RelayContributionError::approvalRequired:
            return "This device is not approved for the relay.";
    }
    // Reached only by a value outside the enumeration's named cases.
    return "Relay failure.";
}

}  // namespace quelvo
