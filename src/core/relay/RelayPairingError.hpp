#pragma once

#include <string_view>

#include "base/CodedError.hpp"

namespace quelvo {

// Why a request to one of the maker's device services was refused. No case carries an operator
// text: each caller chooses its own sentence.
enum class RelayPairingError { unavailable, invalidResponse, unauthorized };

std::string_view describe(RelayPairingError error);

using RelayPairingFailure = CodedError<RelayPairingError>;

// An Info.json configuration of these services that cannot be used.
enum class RelayPairingSetupError { invalidConfiguration };

std::string_view describe(RelayPairingSetupError error);

using RelayPairingSetupFailure = CodedError<RelayPairingSetupError>;

}  // namespace quelvo
