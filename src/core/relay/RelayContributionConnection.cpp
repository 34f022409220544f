/*
 * Prints a connection with its server in clear and the fixed redaction text in place of the stream
 * key.
 */
#include "relay/RelayContributionConnection.hpp"

#include <ostream>

namespace quelvo {

std::ostream& operator<<(std::ostream& out, const RelayContributionConnection& connection) {
    return out << "RelayContributionConnection(server: " << connection.server
               << ", streamKey: " << redactedText << ")";
}

}  // namespace quelvo
