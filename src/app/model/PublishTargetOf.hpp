#pragma once

#include "games/PublishDestination.hpp"
#include "outputs/PublishTarget.hpp"

namespace quelvo {

// A checked destination as the publisher connects to it on every attempt.
inline PublishTarget publishTargetOf(const PublishDestination& destination) {
    return PublishTarget{destination.server(), destination.streamKey()};
}

}  // namespace quelvo
