#pragma once

#include <fmt/format.h>

#include <iosfwd>
#include <string>
#include <string_view>

namespace quelvo {

// What every description of a token, ticket, key or credential prints instead of its value.
inline constexpr std::string_view redactedText = "[redacted]";

// A token, key or credential. It prints as "[redacted]" through operator<< and fmt, so a record
// that holds one can be described and logged freely; the value is reached only through reveal().
class Secret {
  public:
    Secret() = default;
    explicit Secret(std::string value) : value_(std::move(value)) {}

    const std::string& reveal() const { return value_; }
    bool empty() const { return value_.empty(); }

    // Constant-time, so comparing a received token leaks nothing through timing.
    friend bool operator==(const Secret& a, const Secret& b);

  private:
    std::string value_;
};

std::ostream& operator<<(std::ostream& out, const Secret& secret);

}  // namespace quelvo

template <>
struct fmt::formatter<quelvo::Secret> : fmt::formatter<std::string_view> {
    template <class FormatContext>
    auto format(const quelvo::Secret&, FormatContext& context) const {
        return fmt::formatter<std::string_view>::format(quelvo::redactedText, context);
    }
};
