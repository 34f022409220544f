#pragma once

#include <string>

#include "model/BroadcastState.hpp"

namespace quelvo {

// "NFHS" for an NFHS destination, otherwise (also without a broadcast) "YouTube".
inline std::string providerName(const BroadcastState& broadcast) {
    return broadcast.isNFHS() ? "NFHS" : "YouTube";
}

}  // namespace quelvo
