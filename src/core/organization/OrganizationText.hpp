#pragma once

#include <cstddef>
#include <string_view>

namespace quelvo::organization {

// A text the service or the configuration gives for display: not empty once white space and
// line breaks are trimmed, at most `maximumCharacters` user-perceived characters as written, and
// no control or format character anywhere (so no tab, line break or zero-width joiner).
bool isDisplayText(std::string_view text, std::size_t maximumCharacters);

}  // namespace quelvo::organization
