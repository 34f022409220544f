#include "graphics/PregameScreen.hpp"

#include <algorithm>

namespace quelvo {

std::string_view rawValue(PregameScreen screen) {
    switch (screen) {
        case PregameScreen::quelvo:
            return "quelvo";
        case PregameScreen::webpage:
            return "webpage";
        case PregameScreen::playlist:
            return "playlist";
    }
    return "quelvo";
}

std::optional<PregameScreen> pregameScreen(std::string_view text) {
    for (PregameScreen screen : allPregameScreens) {
        if (rawValue(screen) == text) return screen;
    }
    return std::nullopt;
}

std::string_view title(PregameScreen screen) {
    switch (screen) {
        case PregameScreen::quelvo:
            return "Default";
        case PregameScreen::webpage:
            return "URL";
        case PregameScreen::playlist:
            return "Highlight playlist";
    }
    return "Default";
}

PregameScreen storedPregameScreen(std::optional<std::string_view> stored) {
    const auto screen = stored ? pregameScreen(*stored) : std::nullopt;
    const bool offered =
        screen && std::find(visiblePregameScreens.begin(), visiblePregameScreens.end(), *screen) !=
                      visiblePregameScreens.end();
    return offered ? *screen : PregameScreen::quelvo;
}

}  // namespace quelvo
