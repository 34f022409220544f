#pragma once

#include <string_view>

#include "base/CodedError.hpp"

namespace quelvo {

// The three ways relay contribution fails. Only `approvalRequired` ends a publisher's run; the
// other two count as the relay being unavailable. No case carries a token, code or title.
enum class RelayContributionError { unavailable, invalidResponse, approvalRequired };

std::string_view describe(RelayContributionError error);

using RelayContributionFailure = CodedError<RelayContributionError>;

}  // namespace quelvo
