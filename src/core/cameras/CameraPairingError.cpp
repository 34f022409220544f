#include "cameras/CameraPairingError.hpp"

namespace quelvo {

std::string_view describe(CameraPairingError error) {
    switch (error) {
        case CameraPairingError::invalid:
            return "Camera approval could not be verified. Try again.";
        case CameraPairingError::declined:
            return "Camera access was declined on the phone.";
        case CameraPairingError::storage:
            return "Could not access camera pairing in Keychain.";
        case CameraPairingError::unavailable:
            break;
    }
    return "Camera approval timed out or disconnected. Keep both apps open and try again.";
}

void throwPairing(CameraPairingError error) {
    throw CodedError<CameraPairingError>(error);
}

}  // namespace quelvo
