/*
 * Decides whether a text may be displayed; UTF-8 validity is tested first, so the later checks see
 * only well-formed text.
 */
#include "organization/OrganizationText.hpp"

#include "base/Text.hpp"

namespace quelvo::organization {

bool isDisplayText(std::string_view text, std::size_t maximumCharacters) {
    return text::isValidUtf8(text) && !text::trimmed(text).empty() &&
           text::characterCount(text) <= maximumCharacters && !text::containsControlOrFormat(text);
}

}  // namespace quelvo::organization
