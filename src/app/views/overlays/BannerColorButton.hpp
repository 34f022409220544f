#pragma once

#include <gtkmm.h>

#include "graphics/ScoreboardColorChoice.hpp"
#include "views/overlays/ColorSwatch.hpp"

namespace quelvo {

// One background colour of the banner: a rounded patch of the colour, checked in black or
// white, whichever reads better on it, while chosen; dimmed while it cannot be used.
class BannerColorButton : public Gtk::Button {
  public:
    explicit BannerColorButton(ScoreboardColorChoice choice);

    void show(const std::string& hex, bool selected, bool available);
    const ColorSwatch& swatch() const { return swatch_; }
    const Gtk::Image& check() const { return check_; }

  private:
    Gtk::Overlay layers_;
    ColorSwatch swatch_;
    Gtk::Image check_;
};

}  // namespace quelvo
