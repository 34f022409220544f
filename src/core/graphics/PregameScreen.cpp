/*
 * Reads a stored waiting-screen kind, falling back to the slate; "playlist" is a known kind but
 * not an offered one, so it falls back too.
 */
#include "graphics/PregameScreen.hpp"

#include <algorithm>

namespace quelvo {

PregameScreen storedPregameScreen(std::optional<std::string_view> stored) {
    const auto screen = stored ? pregameScreen(*stored) : std::nullopt;
    const bool offered =
        screen && std::find(visiblePregameScreens.begin(), visiblePregameScreens.end(), *screen) !=
                      visiblePregameScreens.end();
    return offered ? *screen : PregameScreen::quelvo;
}

}  // namespace quelvo
