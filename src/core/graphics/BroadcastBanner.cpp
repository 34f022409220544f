/*
 * Cleans the operator's banner texts and derives from them whether the banner shows and where it
 * sits. Visibility and height both depend on lines(), so a line of nothing but white space counts
 * as absent in both.
 */
#include "graphics/BroadcastBanner.hpp"

#include "base/Text.hpp"

namespace quelvo {

namespace {

constexpr double sideMargin = 32;
constexpr double edgeMargin = 32;
constexpr double frameWidth = 1280;
constexpr double frameHeight = 720;
constexpr double oneLineHeight = 66;
constexpr double twoLineHeight = 102;

}  // namespace

std::string BroadcastBanner::clean(std::string_view text) {
    std::string joined;
    for (const std::string& piece : text::splitAtWhiteSpace(text)) {
        if (!joined.empty()) joined += ' ';
        joined += piece;
    }
    // The cut comes after joining, so collapsed white space does not use up the 80 characters.
    return text::prefixCharacters(joined, maximumCharacters);
}

std::vector<std::string> BroadcastBanner::lines() const {
    std::vector<std::string> out;
    for (const std::string* line : {&line1, &line2}) {
        std::string cleaned = clean(*line);
        if (!cleaned.empty()) out.push_back(std::move(cleaned));
    }
    return out;
}

bool BroadcastBanner::isVisible() const {
    return visible && !lines().empty();
}

Rect BroadcastBanner::rect() const {
    const double height = lines().size() < 2 ? oneLineHeight : twoLineHeight;
    // With y growing upwards, a bottom banner starts at 32 and a one-line top banner at 720 - 32 -
    // 66 = 622.
    const double y = position == Position::bottom ? edgeMargin : frameHeight - edgeMargin - height;
    return {sideMargin, y, frameWidth - 2 * sideMargin, height};
}

// The raw texts are compared, so a difference in spacing alone makes two banners unequal.
bool operator==(const BroadcastBanner& a, const BroadcastBanner& b) {
    return a.visible == b.visible && a.position == b.position &&
           text::canonicallyEquivalent(a.line1, b.line1) &&
           text::canonicallyEquivalent(a.line2, b.line2) &&
           text::canonicallyEquivalent(a.backgroundHex, b.backgroundHex) && a.logo == b.logo;
}

}  // namespace quelvo
