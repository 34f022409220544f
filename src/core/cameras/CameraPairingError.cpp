/*
 * Gives each pairing error the sentence the operator reads and throws the codes as CodedError.
 */
#include "cameras/CameraPairingError.hpp"

#include <string>

#include "base/LinuxPlaces.hpp"

namespace quelvo {

std::string_view describe(CameraPairingError error) {
    switch (error) {
        case CameraPairingError::invalid:
            return "Camera approval could not be verified. Try again.";
        case CameraPairingError::declined:
            return "Camera access was declined on the phone.";
        case CameraPairingError::storage: {
            // The function returns a view, so the joined text must outlive the call; the static is
            // built once, on first use.
            static const std::string storage =
                "Could not access camera pairing in " + linuxPlaces::keyring + ".";
            return storage;
        }
        // unavailable leaves the switch for the final return, which also catches a value outside
        // the enumeration.
        case CameraPairingError::unavailable:
            break;
    }
    return "Camera approval timed out or disconnected. Keep both apps open and try again.";
}

void throwPairing(CameraPairingError error) {
    throw CodedError<CameraPairingError>(error);
}

}  // namespace quelvo
