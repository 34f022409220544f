#pragma once

#include <string>

#include "peers/HttpsStandIn.hpp"

namespace quelvo::model_test {

// The organization service's route of `function` ("pair/begin").
std::string organizationRoute(const std::string& function);
// The organization stand-in's answer to an approval request: pending under `code` until
// `expiresAt` (milliseconds since 1970), for the capabilities asked for.
peers::StandInHandler pendingApproval(double expiresAt, const std::string& code);

}  // namespace quelvo::model_test
