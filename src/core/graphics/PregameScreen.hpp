#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "base/EnumTable.hpp"

namespace quelvo {

// What the waiting screen shows: the built-in break slate, a web page or a highlight playlist.
// Raw value: the case name.
enum class PregameScreen { quelvo, webpage, playlist };

template <>
struct EnumRows<PregameScreen> {
    static constexpr EnumTable table{std::array<EnumName<PregameScreen>, 3>{{
        {PregameScreen::quelvo, "quelvo", "Default"},
        {PregameScreen::webpage, "webpage", "URL"},
        {PregameScreen::playlist, "playlist", "Highlight playlist"},
    }}};
};

inline constexpr auto allPregameScreens = EnumRows<PregameScreen>::table.values();
// The kinds the waiting-screen settings offer.
inline constexpr std::array<PregameScreen, 2> visiblePregameScreens{PregameScreen::quelvo,
                                                                    PregameScreen::webpage};

inline std::optional<PregameScreen> pregameScreen(std::string_view raw) {
    return enumFromRaw<PregameScreen>(raw);
}

// A stored kind read back at start: anything missing, unknown or not offered is the slate.
PregameScreen storedPregameScreen(std::optional<std::string_view> stored);

}  // namespace quelvo
