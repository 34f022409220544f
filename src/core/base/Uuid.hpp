#pragma once

#include <array>
#include <compare>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace quelvo {

// A UUID. The wire usually wants the upper-case text and file names the lower-case one, so the
// letter case is always the caller's explicit choice; parsing accepts either case.
class Uuid {
  public:
    using Bytes = std::array<std::uint8_t, 16>;

    constexpr Uuid() = default;
    constexpr explicit Uuid(const Bytes& bytes) : bytes_(bytes) {}

    // A random (version 4) UUID from the system's secure random source.
    static Uuid random();

    // Exactly 36 characters: 8-4-4-4-12 hexadecimal digits of either case joined by "-".
    // Nothing else is accepted (no braces, no "urn:uuid:", no white space).
    static std::optional<Uuid> parse(std::string_view text);

    std::string upperText() const;
    std::string lowerText() const;
    const Bytes& bytes() const { return bytes_; }

    friend constexpr auto operator<=>(const Uuid&, const Uuid&) = default;

  private:
    Bytes bytes_{};
};

}  // namespace quelvo

template <>
struct std::hash<quelvo::Uuid> {
    std::size_t operator()(const quelvo::Uuid& uuid) const noexcept;
};
