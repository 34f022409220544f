#pragma once

namespace quelvo::QuelvoTypography {

// The type scale: the base sizes of each text style, frozen, drawn 1.2 times larger in Inter.
struct TextStyle {
    const char* cssClass;
    double baseSize;
    bool bold;
};

inline constexpr double scale = 1.2;
inline constexpr const char* family = "Inter";

inline constexpr TextStyle styles[] = {
    {"quelvo-title-1", 22, false},   {"quelvo-title-2", 17, false},   {"quelvo-title-3", 15, false},
    {"quelvo-headline", 13, true},   {"quelvo-body", 13, false},      {"quelvo-callout", 12, false},
    {"quelvo-caption-1", 10, false}, {"quelvo-caption-2", 10, false},
};

}  // namespace quelvo::QuelvoTypography
