/*
 * Chooses the operator's sentence for a classified SRT connection failure, by its kind and, for a
 * rejection, by the reject reason.
 */
#include "cameras/LocalCameraFailure.hpp"

namespace quelvo::LocalCameraFailure {

namespace {

// These values must agree with libsrt's reject reason codes, since the receiver fills `reason`
// from srt_getrejectreason().
constexpr int noReason = 0;
constexpr int timedOut = 16;
constexpr int badSecret = 10;
constexpr int unsecure = 11;

}  // namespace

std::string message(const SrtConnectFailure& failure) {
    switch (failure.kind) {
        case SrtConnectFailure::Kind::other:
            return "Camera connection failed — retrying";
        case SrtConnectFailure::Kind::invalidAddress:
            return "Camera address invalid — pair again in Nearby Cameras";
        case SrtConnectFailure::Kind::rejected:
            // An unknown reason counts as silence, like a timeout. Reasons outside both groups
            // show their number, so 8 gives "rejected (8)".
            if (failure.reason == noReason || failure.reason == timedOut)
                return "Camera not answering — reopen camera mode and pair again";
            if (failure.reason == badSecret || failure.reason == unsecure)
                return "Camera approval expired — reconnect through Nearby Cameras";
            return "Camera connection rejected (" + std::to_string(failure.reason) + ") — retrying";
        case SrtConnectFailure::Kind::cannotConnect:
            break;
    }
    return "Camera connection could not open — retrying";
}

}  // namespace quelvo::LocalCameraFailure
