/*
 * Paints a rounded patch of one colour with an outline. The constructor fixes the requested size,
 * corners and outline; show() stores a new fill and queues a redraw, in which GTK calls draw()
 * with the size the widget really has.
 */
#include "views/overlays/ColorSwatch.hpp"

#include <algorithm>
#include <numbers>

namespace quelvo {

namespace {

void roundedRectangle(const Cairo::RefPtr<Cairo::Context>& cr, double x, double y, double width,
                      double height, double radius) {
    // Half the shorter side is the limit, beyond which the corner arcs would overlap: 40 by 28
    // with radius 20 is drawn with 14.
    radius = std::min({radius, width / 2, height / 2});
    constexpr double quarter = std::numbers::pi / 2;
    // Keeps the first arc from being joined to an earlier current point.
    cr->begin_new_sub_path();
    cr->arc(x + width - radius, y + radius, radius, -quarter, 0);
    cr->arc(x + width - radius, y + height - radius, radius, 0, quarter);
    cr->arc(x + radius, y + height - radius, radius, quarter, 2 * quarter);
    cr->arc(x + radius, y + radius, radius, 2 * quarter, 3 * quarter);
    cr->close_path();
}

void setColour(const Cairo::RefPtr<Cairo::Context>& cr, const SrgbColor& c) {
    cr->set_source_rgba(c.red, c.green, c.blue, c.alpha);
}

}  // namespace

ColorSwatch::ColorSwatch(int width, int height, double cornerRadius, Outline outline)
    : cornerRadius_(cornerRadius), outline_(outline) {
    set_content_width(width);
    set_content_height(height);
    set_halign(Gtk::Align::CENTER);
    set_valign(Gtk::Align::CENTER);
    set_can_target(false);
    set_draw_func(sigc::mem_fun(*this, &ColorSwatch::draw));
}

void ColorSwatch::show(const SrgbColor& fill) {
    if (fill == fill_) return;
    fill_ = fill;
    queue_draw();
}

// The outline is stroked just inside the edge.
void ColorSwatch::draw(const Cairo::RefPtr<Cairo::Context>& cr, int width, int height) const {
    roundedRectangle(cr, 0, 0, width, height, cornerRadius_);
    setColour(cr, fill_);
    cr->fill();
    // Cairo centres a stroke on its path. For a 40 by 28 patch with outline 1, the path starts at
    // 0.5 and measures 39 by 27, so the stroke ends exactly at the edge.
    const double inset = outline_.width / 2;
    roundedRectangle(cr, inset, inset, width - outline_.width, height - outline_.width,
                     cornerRadius_ - inset);
    setColour(cr, outline_.colour);
    cr->set_line_width(outline_.width);
    cr->stroke();
}

}  // namespace quelvo
