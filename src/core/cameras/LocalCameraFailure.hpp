#pragma once

#include <string>

namespace quelvo {

// Why an SRT connection attempt failed, as the receiver tells it apart.
struct SrtConnectFailure {
    enum class Kind {
        other,           // not a failure of the connection itself
        invalidAddress,  // no usable SRT address
        rejected,        // refused or unanswered; `reason` in libsrt's numbering
        cannotConnect,   // the socket is in a state in which it cannot connect
    };
    Kind kind = Kind::other;
    int reason = 0;
};

namespace LocalCameraFailure {

// The operator's text for a failed attempt; every one ends in a retry.
std::string message(const SrtConnectFailure& failure);

}  // namespace LocalCameraFailure

}  // namespace quelvo
