#pragma once

#include <string>

namespace quelvo {

// The application's one stylesheet: the dark palette, the type scale and the button styles,
// installed for the whole display with the dark preference set.
//
// Buttons take the class "quelvo-button" (the secondary emphasis) and, as needed, "primary",
// "attention", "destructive" and "compact"; "quelvo-link" is the link-like button.
class QuelvoTheme {
  public:
    static std::string stylesheet();
    static void apply();
};

}  // namespace quelvo
