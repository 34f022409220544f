#include "base/OrganizationSecret.hpp"

#include <algorithm>

#include "base/Text.hpp"

namespace quelvo {

namespace {
constexpr std::size_t randomPartLength = 43;
}

bool validOrganizationSecret(std::string_view value, std::string_view prefix) {
    // Byte lengths: every accepted character is one byte, so a non-ASCII letter fails below.
    return value.starts_with(prefix) && value.size() == prefix.size() + randomPartLength &&
           std::all_of(value.begin(), value.end(), text::isAsciiTokenCharacter);
}

}  // namespace quelvo
