/*
 * Compares slate contents so that composed and decomposed forms of the same accented letter count
 * as equal.
 */
#include "graphics/BreakScreenDetails.hpp"

#include "base/Text.hpp"

namespace quelvo {

bool operator==(const BreakScreenDetails& a, const BreakScreenDetails& b) {
    return text::canonicallyEquivalent(a.title, b.title) &&
           text::canonicallyEquivalent(a.subtitle, b.subtitle) && a.logo == b.logo;
}

}  // namespace quelvo
