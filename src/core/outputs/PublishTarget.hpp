#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "base/CodedError.hpp"
#include "base/Secret.hpp"
#include "platform/Outcome.hpp"

namespace quelvo {

// Where one connection attempt publishes: the server URL and the name to publish under, a
// secret as a whole (a relay's carries its token).
struct PublishTarget {
    std::string server;
    Secret key;
};

enum class PublishTargetError {
    // This device may not publish there: the run ends instead of trying again.
    accessDenied,
};

std::string_view describe(PublishTargetError error);

using PublishTargetFailure = CodedError<PublishTargetError>;

// Asked once at the start of every attempt; `done` may be called on any thread, with the target
// or with why there is none (a PublishTargetFailure, or any other error, which is retried).
using PublishTargetSource = std::function<void(std::function<void(Outcome<PublishTarget>)> done)>;

}  // namespace quelvo
