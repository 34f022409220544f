#pragma once

#include <iosfwd>
#include <string>

#include "base/Secret.hpp"

namespace quelvo {

// Where one contribution attempt publishes: the server URL with the application path, and the
// name to publish under, which for the relay ends "?user=publisher&pass=" and a token, so it is
// a secret as a whole.
struct RelayContributionConnection {
    std::string server;
    Secret streamKey;
};

// "RelayContributionConnection(server: <server>, streamKey: [redacted])".
std::ostream& operator<<(std::ostream& out, const RelayContributionConnection& connection);

}  // namespace quelvo
