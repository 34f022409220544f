#pragma once

namespace quelvo {

// The application's one stylesheet: the dark palette, the type scale and the button styles,
// installed for the whole display with the dark preference set.
class QuelvoTheme {
  public:
    static void apply();
};

}  // namespace quelvo
