#include "window/PictureArea.hpp"

namespace quelvo {

PictureArea::PictureArea() : Glib::ObjectBase("QuelvoPictureArea") {
    set_hexpand(true);
}

Gtk::SizeRequestMode PictureArea::get_request_mode_vfunc() const {
    return Gtk::SizeRequestMode::HEIGHT_FOR_WIDTH;
}

void PictureArea::measure_vfunc(Gtk::Orientation orientation, int forSize, int& minimum,
                                int& natural, int& minimumBaseline, int& naturalBaseline) const {
    // A scrolling area gives its content the minimum height, so the aspect is the minimum.
    minimum = natural = 0;
    if (orientation == Gtk::Orientation::VERTICAL && forSize > 0) {
        minimum = natural = forSize * 9 / 16;
    }
    minimumBaseline = naturalBaseline = -1;
}

}  // namespace quelvo
