#include "views/monitor/PictureArea.hpp"

namespace quelvo {

PictureArea::PictureArea() : Glib::ObjectBase("QuelvoPictureArea") {
    set_hexpand(true);
}

PictureArea::~PictureArea() {
    pending_.disconnect();
}

void PictureArea::measure_vfunc(Gtk::Orientation orientation, int, int& minimum, int& natural,
                                int& minimumBaseline, int& naturalBaseline) const {
    minimum = natural = orientation == Gtk::Orientation::VERTICAL ? height_ : 0;
    minimumBaseline = naturalBaseline = -1;
}

// A new height is asked for after the allocation, never inside it; an unchanged one not at all.
void PictureArea::size_allocate_vfunc(int width, int, int) {
    const int wanted = width > 0 ? width * 9 / 16 : 0;
    if (wanted == height_ || pending_.connected()) return;
    pending_ = Glib::signal_idle().connect([this] {
        resize();
        return false;
    });
}

void PictureArea::resize() {
    height_ = get_width() > 0 ? get_width() * 9 / 16 : 0;
    queue_resize();
    resized_.emit();
}

}  // namespace quelvo
