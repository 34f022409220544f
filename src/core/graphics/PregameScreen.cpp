#include "graphics/PregameScreen.hpp"

#include "base/EnumTable.hpp"

#include <algorithm>

namespace quelvo {

namespace {

constexpr EnumTable screens(std::array<EnumName<PregameScreen>, 3>{{
    {PregameScreen::quelvo, "quelvo", "Default"},
    {PregameScreen::webpage, "webpage", "URL"},
    {PregameScreen::playlist, "playlist", "Highlight playlist"},
}});
static_assert(screens.lists(allPregameScreens));

}  // namespace

std::string_view rawValue(PregameScreen screen) {
    return screens[screen].raw;
}

std::optional<PregameScreen> pregameScreen(std::string_view text) {
    return screens.parse(text);
}

std::string_view title(PregameScreen screen) {
    return screens[screen].title;
}

PregameScreen storedPregameScreen(std::optional<std::string_view> stored) {
    const auto screen = stored ? pregameScreen(*stored) : std::nullopt;
    const bool offered =
        screen && std::find(visiblePregameScreens.begin(), visiblePregameScreens.end(), *screen) !=
                      visiblePregameScreens.end();
    return offered ? *screen : PregameScreen::quelvo;
}

}  // namespace quelvo
