#include "views/monitor/PictureArea.hpp"

namespace quelvo {

PictureArea::PictureArea() : Glib::ObjectBase("QuelvoPictureArea") {
    set_hexpand(true);
}

PictureArea::~PictureArea() {
    pending_.disconnect();
}

Gtk::SizeRequestMode PictureArea::get_request_mode_vfunc() const {
    return Gtk::SizeRequestMode::HEIGHT_FOR_WIDTH;
}

// Any width will do; the height is that width's 16:9 height.
void PictureArea::measure_vfunc(Gtk::Orientation orientation, int forSize, int& minimum,
                                int& natural, int& minimumBaseline, int& naturalBaseline) const {
    minimum = natural = orientation == Gtk::Orientation::VERTICAL ? heightFor(forSize) : 0;
    minimumBaseline = naturalBaseline = -1;
}

// What follows a new width changes after the allocation, never inside it.
void PictureArea::size_allocate_vfunc(int width, int, int) {
    if (width == width_ || pending_.connected()) return;
    pending_ = Glib::signal_idle().connect([this] {
        width_ = get_width();
        resized_.emit();
        return false;
    });
}

}  // namespace quelvo
