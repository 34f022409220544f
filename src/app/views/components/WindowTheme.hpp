#pragma once

#include <string>

namespace quelvo {

// The main window's own colours and the looks of its views (cards, tiles, chips, the
// right-hand column), added to the display beside the application's shared theme.
namespace WindowTheme {

// sRGB components of the window's theme colours.
struct Colour {
    double red, green, blue;
};
inline constexpr Colour background{0.035, 0.06, 0.10};
inline constexpr Colour panel{0.065, 0.105, 0.165};
inline constexpr Colour border{0.17, 0.25, 0.34};
inline constexpr Colour column{0.075, 0.14, 0.215};
// What a monitor shows where no frame is.
inline constexpr Colour monitorClear{0.025, 0.04, 0.07};

std::string stylesheet();
void apply();

}  // namespace WindowTheme

}  // namespace quelvo
