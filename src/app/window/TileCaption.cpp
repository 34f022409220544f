#include "window/TileCaption.hpp"

#include <algorithm>
#include <cmath>

namespace quelvo {

TileCaption::TileCaption() {
    add_css_class("quelvo-caption-2");
    add_css_class("quelvo-tile-caption");
    set_ellipsize(Pango::EllipsizeMode::END);
    set_single_line_mode(true);
}

TileCaption::~TileCaption() {
    pending_.disconnect();
}

double TileCaption::scaleToFit(int natural, int available) {
    if (natural <= available || natural <= 0 || available <= 0) return 1;
    return std::max(minimumScale, double(available) / natural);
}

// The new size is applied after the allocation, never inside it; the caption's width does not
// depend on its size, so this settles at once.
void TileCaption::size_allocate_vfunc(int width, int height, int baseline) {
    Gtk::Label::size_allocate_vfunc(width, height, baseline);
    int natural = 0, ignored = 0;
    create_pango_layout(get_text())->get_pixel_size(natural, ignored);
    wanted_ = scaleToFit(natural, width);
    if (std::abs(wanted_ - scale_) < 0.01 || pending_.connected()) return;
    pending_ = Glib::signal_idle().connect([this] {
        applyScale();
        return false;
    });
}

void TileCaption::applyScale() {
    scale_ = wanted_;
    Pango::AttrList attributes;
    if (scale_ < 1) {
        Pango::Attribute smaller = Pango::Attribute::create_attr_scale(scale_);
        attributes.insert(smaller);
    }
    set_attributes(attributes);
}

}  // namespace quelvo
