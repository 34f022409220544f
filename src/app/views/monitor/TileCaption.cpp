#include "views/monitor/TileCaption.hpp"

#include <algorithm>
#include <cmath>

namespace quelvo {

namespace {

Pango::AttrList scaledBy(double scale) {
    Pango::AttrList attributes;
    if (scale < 1) {
        Pango::Attribute smaller = Pango::Attribute::create_attr_scale(scale);
        attributes.insert(smaller);
    }
    return attributes;
}

int pixelWidth(const Glib::RefPtr<Pango::Layout>& layout) {
    int width = 0, ignored = 0;
    layout->get_pixel_size(width, ignored);
    return width;
}

}  // namespace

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

// Glyphs do not shrink exactly in proportion: the proportional size is only where the search
// starts, and it steps down until the text really fits.
double TileCaption::fittingScale(int available) {
    const auto layout = create_pango_layout(get_text());
    double scale = scaleToFit(pixelWidth(layout), available);
    while (scale > minimumScale) {
        Pango::AttrList attributes = scaledBy(scale);
        layout->set_attributes(attributes);
        if (pixelWidth(layout) <= available) break;
        scale = std::max(minimumScale, scale - scaleStep);
    }
    return scale;
}

// The new size is applied after the allocation, never inside it; the caption's width does not
// depend on its size, so this settles at once.
void TileCaption::size_allocate_vfunc(int width, int height, int baseline) {
    Gtk::Label::size_allocate_vfunc(width, height, baseline);
    wanted_ = fittingScale(width);
    if (std::abs(wanted_ - scale_) < scaleStep / 2 || pending_.connected()) return;
    pending_ = Glib::signal_idle().connect([this] {
        applyScale();
        return false;
    });
}

void TileCaption::applyScale() {
    scale_ = wanted_;
    Pango::AttrList attributes = scaledBy(scale_);
    set_attributes(attributes);
}

}  // namespace quelvo
