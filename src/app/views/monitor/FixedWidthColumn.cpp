/*
 * Gives its one child a column whose reported width never varies, whatever the child asks for.
 * Measuring and allocating both take the child's width from childWidth(), so the height asked for
 * is the height the child needs at the width it gets.
 */
#include "views/monitor/FixedWidthColumn.hpp"

#include <algorithm>

namespace quelvo {

FixedWidthColumn::FixedWidthColumn(Gtk::Widget& child, int width)
    : Glib::ObjectBase("QuelvoFixedWidthColumn"), child_(child), width_(width) {
    set_overflow(Gtk::Overflow::HIDDEN);
    set_hexpand(false);
    // The child is only referenced, so it must outlive the column, which unparents it at its end.
    child_.set_parent(*this);
}

FixedWidthColumn::~FixedWidthColumn() {
    child_.unparent();
}

Gtk::SizeRequestMode FixedWidthColumn::get_request_mode_vfunc() const {
    return Gtk::SizeRequestMode::HEIGHT_FOR_WIDTH;
}

int FixedWidthColumn::childWidth() const {
    int minimum = 0, natural = 0, ignored = 0;
    child_.measure(Gtk::Orientation::HORIZONTAL, -1, minimum, natural, ignored, ignored);
    // GTK must not allocate less than a widget's minimum. With width_ 300 and a minimum of 320 the
    // child gets 320, and the hidden overflow cuts off the last 20.
    return std::max(width_, minimum);
}

void FixedWidthColumn::measure_vfunc(Gtk::Orientation orientation, int, int& minimum, int& natural,
                                     int& minimumBaseline, int& naturalBaseline) const {
    minimumBaseline = naturalBaseline = -1;
    if (orientation == Gtk::Orientation::HORIZONTAL) {
        minimum = natural = width_;
        return;
    }
    int ignored = 0;
    child_.measure(orientation, childWidth(), minimum, natural, ignored, ignored);
}

void FixedWidthColumn::size_allocate_vfunc(int, int height, int baseline) {
    child_.size_allocate(Gtk::Allocation(0, 0, childWidth(), height), baseline);
}

}  // namespace quelvo
