#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace quelvo {

// What the waiting screen shows: the built-in break slate, a web page or a highlight playlist.
// Raw value: the case name.
enum class PregameScreen { quelvo, webpage, playlist };

inline constexpr std::array<PregameScreen, 3> allPregameScreens{
    PregameScreen::quelvo, PregameScreen::webpage, PregameScreen::playlist};
// The kinds the waiting-screen settings offer.
inline constexpr std::array<PregameScreen, 2> visiblePregameScreens{PregameScreen::quelvo,
                                                                    PregameScreen::webpage};

std::string_view rawValue(PregameScreen screen);
std::optional<PregameScreen> pregameScreen(std::string_view rawValue);
std::string_view title(PregameScreen screen);

// A stored kind read back at start: anything missing, unknown or not offered is the slate.
PregameScreen storedPregameScreen(std::optional<std::string_view> stored);

}  // namespace quelvo
