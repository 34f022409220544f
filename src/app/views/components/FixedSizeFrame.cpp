#include "views/components/FixedSizeFrame.hpp"

#include <algorithm>

namespace quelvo {

FixedSizeFrame::FixedSizeFrame(int width, int height)
    : Glib::ObjectBase("QuelvoFixedSizeFrame"), width_(width), height_(height) {
    set_overflow(Gtk::Overflow::HIDDEN);
    set_hexpand(false);
    set_vexpand(false);
}

// A child destroyed before the frame has already left it.
FixedSizeFrame::~FixedSizeFrame() {
    if (Gtk::Widget* child = get_first_child()) child->unparent();
}

void FixedSizeFrame::setChild(Gtk::Widget& child) {
    if (Gtk::Widget* old = get_first_child()) old->unparent();
    child.set_parent(*this);
}

void FixedSizeFrame::measure_vfunc(Gtk::Orientation orientation, int, int& minimum, int& natural,
                                   int& minimumBaseline, int& naturalBaseline) const {
    minimum = natural = orientation == Gtk::Orientation::HORIZONTAL ? width_ : height_;
    minimumBaseline = naturalBaseline = -1;
}

// A child that cannot shrink to the frame is cut at its edges rather than let out of it.
void FixedSizeFrame::size_allocate_vfunc(int width, int height, int baseline) {
    Gtk::Widget* child = get_first_child();
    if (!child) return;
    int minimumWidth = 0, minimumHeight = 0, ignored = 0;
    child->measure(Gtk::Orientation::HORIZONTAL, -1, minimumWidth, ignored, ignored, ignored);
    child->measure(Gtk::Orientation::VERTICAL, -1, minimumHeight, ignored, ignored, ignored);
    child->size_allocate(
        Gtk::Allocation(0, 0, std::max(width, minimumWidth), std::max(height, minimumHeight)),
        baseline);
}

}  // namespace quelvo
