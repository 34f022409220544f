#pragma once

#include <gtkmm.h>

#include <string>
#include <string_view>

namespace quelvo {

// The one table from the symbol names the views are written with to the desktop's symbolic
// icons (the freedesktop names of the Adwaita theme GTK brings), and the one way a view puts a
// symbol in an image: gtkmm's Gtk::Image(const std::string&) reads a file, not an icon.
class QuelvoSymbols {
  public:
    // What a symbol the table lacks shows: a visible question mark, never the theme's
    // missing-image placeholder.
    static constexpr const char* fallbackIcon = "dialog-question-symbolic";

    // The icon name for `symbol`; a name the table lacks gives `fallbackIcon` and a warning in
    // the log naming it, once per name.
    static std::string iconName(std::string_view symbol);
    // A new image of `symbol`, owned by the widget it is put in.
    static Gtk::Image& image(std::string_view symbol);
    // Shows `symbol` in `image`, or nothing for an empty one. Views refresh on every status
    // report, so an image that already shows it is left alone.
    static void show(Gtk::Image& image, std::string_view symbol);
};

}  // namespace quelvo
