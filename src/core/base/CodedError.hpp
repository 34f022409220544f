#pragma once

#include <exception>
#include <optional>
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

// The code of `error` when it is a CodedError<Code>; none for anything else, or no error.
template <class Code>
std::optional<Code> codeOf(const std::exception_ptr& error) {
    if (!error) return std::nullopt;
    try {
        std::rethrow_exception(error);
    } catch (const CodedError<Code>& coded) {
        return coded.code();
    } catch (...) {
        return std::nullopt;
    }
}

}  // namespace quelvo
