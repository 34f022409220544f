#pragma once

#include <gtkmm.h>

#include "graphics/ScoreboardColors.hpp"

namespace quelvo {

// A patch of one colour with a thin outline: a rounded rectangle, or a circle when the corner
// radius is half the smaller side.
class ColorSwatch : public Gtk::DrawingArea {
  public:
    struct Outline {
        SrgbColor colour;
        double width = 1;
    };

    ColorSwatch(int width, int height, double cornerRadius, Outline outline);

    // Redraws only when the colour differs.
    void show(const SrgbColor& fill);
    const SrgbColor& fill() const { return fill_; }

  private:
    void draw(const Cairo::RefPtr<Cairo::Context>& cr, int width, int height) const;

    double cornerRadius_;
    Outline outline_;
    SrgbColor fill_;
};

}  // namespace quelvo
