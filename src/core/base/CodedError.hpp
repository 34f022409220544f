#pragma once

#include <exception>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>

namespace quelvo {

// A client's own failure, thrown as its error enumeration so callers switch on the case and
// choose the operator's sentence themselves. Each enumeration gives `describe(Code)` in its own
// namespace (found by argument-dependent lookup); that short text becomes what().
//
//     enum class RelayPairingError { unavailable, invalidResponse, unauthorized };
//     std::string_view describe(RelayPairingError code);
//     throw CodedError{RelayPairingError::unauthorized};
// "Short text." with `detail` after it: "Short text: detail."
inline std::string describedWith(std::string_view text, std::string_view detail) {
    if (!text.empty() && text.back() == '.') text.remove_suffix(1);
    return std::string(text) + ": " + std::string(detail) + ".";
}

template <class Code>
requires std::is_enum_v<Code>
class CodedError : public std::runtime_error {
  public:
    explicit CodedError(Code code) : std::runtime_error(std::string(describe(code))), code_(code) {}
    // The short text followed by `detail`, what went wrong in the system's own words (never an
    // address or a credential): "Could not reach the RTMP server: Connection refused."
    CodedError(Code code, std::string_view detail)
        : std::runtime_error(describedWith(describe(code), detail)), code_(code) {}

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
