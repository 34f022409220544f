#pragma once

#include <string_view>

#include "base/CodedError.hpp"

namespace quelvo {

// How a camera pairing fails in the operator's words; thrown as CodedError<CameraPairingError>.
enum class CameraPairingError { invalid, declined, storage, unavailable };

std::string_view describe(CameraPairingError error);

[[noreturn]] void throwPairing(CameraPairingError error);

}  // namespace quelvo
