#pragma once

#include <stdexcept>
#include <string>
#include <type_traits>

namespace quelvo {

// A client's own failure, thrown as its error enumeration so callers switch on the case and
// choose the operator's sentence themselves. Each enumeration gives `describe(Code)` in its own
// namespace (found by argument-dependent lookup); that short text becomes what().
//
//     enum class RelayPairingError { unavailable, invalidResponse, unauthorized };
//     std::string_view describe(RelayPairingError code);
//     throw CodedError{RelayPairingError::unauthorized};
template <class Code>
requires std::is_enum_v<Code>
class CodedError : public std::runtime_error {
  public:
    explicit CodedError(Code code) : std::runtime_error(std::string(describe(code))), code_(code) {}

    Code code() const noexcept { return code_; }

  private:
    Code code_;
};

}  // namespace quelvo
