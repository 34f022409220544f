#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/EnumTable.hpp"
#include "graphics/Geometry.hpp"
#include "media/LogoFile.hpp"

namespace quelvo {

// The operator's text banner over the program: one or two lines at the top or bottom.
struct BroadcastBanner {
    enum class Position { top, bottom };

    static constexpr std::size_t maximumCharacters = 80;

    bool visible = false;
    Position position = Position::bottom;
    std::string line1;
    std::string line2;
    std::string backgroundHex = "#17365D";
    std::optional<LogoFile> logo;

    // One line of text: white space runs become one space, none at the ends, and at most the
    // first 80 user-perceived characters (the cut may leave a final space).
    static std::string clean(std::string_view text);

    // The cleaned lines that are not empty, first line first.
    std::vector<std::string> lines() const;
    bool isVisible() const;
    // 32 pixels from the frame's sides and from its top or bottom edge; 66 high for one line,
    // 102 for two.
    Rect rect() const;

    // Texts compare by canonical equivalence, the logo byte for byte.
    friend bool operator==(const BroadcastBanner& a, const BroadcastBanner& b);
};

template <>
struct EnumRows<BroadcastBanner::Position> {
    static constexpr EnumTable table{std::array<EnumName<BroadcastBanner::Position>, 2>{{
        {BroadcastBanner::Position::top, "top", "Top"},
        {BroadcastBanner::Position::bottom, "bottom", "Bottom"},
    }}};
};

inline constexpr auto allBannerPositions = EnumRows<BroadcastBanner::Position>::table.values();

inline std::optional<BroadcastBanner::Position> bannerPosition(std::string_view raw) {
    return enumFromRaw<BroadcastBanner::Position>(raw);
}

}  // namespace quelvo
