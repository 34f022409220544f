#pragma once

#include <string>
#include <string_view>

namespace quelvo {

// The one table from the symbol names the views are written with to the desktop's symbolic
// icons (the freedesktop names of the Adwaita theme GTK brings).
class QuelvoSymbols {
  public:
    // The icon name for `symbol`; a name the table lacks shows the theme's missing-image icon
    // rather than nothing, so the gap is seen.
    static std::string iconName(std::string_view symbol);
};

}  // namespace quelvo
