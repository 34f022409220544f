#pragma once

#include <string_view>

namespace quelvo {

// The application's one stylesheet (share/zorvanta-quelvo/style.css, compiled in): the palette,
// the type scale, the buttons and the looks of the main window's views, installed for the whole
// display with the dark preference set.
//
// Buttons take the class "quelvo-button" (the secondary emphasis) and, as needed, "primary",
// "attention", "destructive" and "compact"; "quelvo-link" is the link-like button.
class QuelvoTheme {
  public:
    static std::string_view stylesheet();
    static void apply();
};

}  // namespace quelvo
