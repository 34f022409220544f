/*
 * Wraps a widget's children into rows for GTK, which asks for sizes first and allocates
 * afterwards. Measuring the height and allocating go through the same two steps, measureChildren
 * and then arrange, so the height requested for a width fits the rows placed at that width. Only
 * the spacing is kept between calls; sizes and rows are worked out anew each time.
 */
#include "views/components/ChipFlowLayout.hpp"

#include <algorithm>
#include <cmath>

namespace quelvo {

namespace {

std::vector<const Gtk::Widget*> shownChildren(const Gtk::Widget& widget) {
    std::vector<const Gtk::Widget*> children;
    for (const Gtk::Widget* child = widget.get_first_child(); child;
         child = child->get_next_sibling()) {
        if (child->should_layout()) children.push_back(child);
    }
    return children;
}

// The size a child takes when offered `width` and any height: its natural width, not below its
// minimum and otherwise not above the offer, and its natural height for that width.
ChipFlowLayout::Size sizeThatFits(const Gtk::Widget& child, double width) {
    int minimum = 0, natural = 0, ignored = 0;
    child.measure(Gtk::Orientation::HORIZONTAL, -1, minimum, natural, ignored, ignored);
    // With a minimum of 40 and a natural width of 150, an offer of 100.7 gives 100 and an offer of
    // 30 gives 40. Rounding down keeps the child within a fractional offer.
    const int fitted = std::max(minimum, std::min(natural, int(std::floor(width))));
    int minimumHeight = 0, naturalHeight = 0;
    child.measure(Gtk::Orientation::VERTICAL, fitted, minimumHeight, naturalHeight, ignored,
                  ignored);
    return {double(fitted), double(naturalHeight)};
}

}  // namespace

Glib::RefPtr<ChipFlowLayout> ChipFlowLayout::create(double spacing) {
    // Takes over the reference that `new` created, without adding another.
    return Glib::make_refptr_for_instance(new ChipFlowLayout(spacing));
}

// The name gives the class a GType of its own, through which GTK reaches the overridden vfuncs.
ChipFlowLayout::ChipFlowLayout(double spacing)
    : Glib::ObjectBase("QuelvoChipFlowLayout"), Gtk::LayoutManager(), spacing_(spacing) {}

// For width 100, spacing 8 and items 40, 40 and 30 wide, all 20 high, the first two start at 0 and
// 48. The third would end at 126, so it moves to x 0, y 28, and the size becomes 88 by 48.
ChipFlowLayout::Arrangement ChipFlowLayout::arrange(const std::vector<Size>& items, double width,
                                                    double spacing) {
    width = std::max(width, 1.0);
    Arrangement arrangement;
    double x = 0, y = 0, rowHeight = 0, contentWidth = 0;
    for (const Size& item : items) {
        // The first item of a row never wraps, so one wider than the whole width stays where it is
        // instead of leaving an empty row above it.
        if (x > 0 && x + item.width > width) {
            y += rowHeight + spacing;
            x = 0;
            rowHeight = 0;
        }
        arrangement.frames.push_back({x, y, item.width, item.height});
        // Taken before the spacing is added, so the gap after a row's last item does not count.
        contentWidth = std::max(contentWidth, x + item.width);
        x += item.width + spacing;
        rowHeight = std::max(rowHeight, item.height);
    }
    arrangement.size = {contentWidth, y + rowHeight};
    return arrangement;
}

double ChipFlowLayout::availableWidth(double width) {
    return width < 0 ? unspecifiedWidth : std::max(width, 1.0);
}

std::vector<ChipFlowLayout::Size> ChipFlowLayout::measureChildren(const Gtk::Widget& widget,
                                                                  double width) {
    std::vector<Size> sizes;
    for (const Gtk::Widget* child : shownChildren(widget)) {
        sizes.push_back(sizeThatFits(*child, width));
    }
    return sizes;
}

Gtk::SizeRequestMode ChipFlowLayout::get_request_mode_vfunc(const Gtk::Widget&) const {
    return Gtk::SizeRequestMode::HEIGHT_FOR_WIDTH;
}

// Across, the layout may narrow down to its widest child, which then has a row to itself;
// its natural width is that of the rows at the width asked for. Down, it is the rows' height.
void ChipFlowLayout::measure_vfunc(const Gtk::Widget& widget, Gtk::Orientation orientation,
                                   int for_size, int& minimum, int& natural, int& minimum_baseline,
                                   int& natural_baseline) const {
    minimum_baseline = natural_baseline = -1;
    if (orientation == Gtk::Orientation::HORIZONTAL) {
        int widest = 0;
        for (const Gtk::Widget* child : shownChildren(widget)) {
            int childMinimum = 0, childNatural = 0, ignored = 0;
            child->measure(orientation, -1, childMinimum, childNatural, ignored, ignored);
            widest = std::max(widest, childMinimum);
        }
        const auto rows =
            arrange(measureChildren(widget, unspecifiedWidth), unspecifiedWidth, spacing_);
        minimum = widest;
        // GTK requires the natural width to be no less than the minimum. A fraction is rounded up
        // because a slightly narrower width could push a row's last child onto the next row.
        natural = std::max(widest, int(std::ceil(rows.size.width)));
        return;
    }
    const double width = availableWidth(for_size);
    // Both heights are the same, as the rows need exactly this much at the given width.
    minimum = natural =
        int(std::ceil(arrange(measureChildren(widget, width), width, spacing_).size.height));
}

void ChipFlowLayout::allocate_vfunc(const Gtk::Widget& widget, int width, int, int) {
    const double available = availableWidth(width);
    const auto children = shownChildren(widget);
    const Arrangement arrangement =
        arrange(measureChildren(widget, available), available, spacing_);
    for (std::size_t i = 0; i < children.size(); ++i) {
        // The indexes match because both lists come from shownChildren, in the same order and with
        // the same children left out.
        const Frame& frame = arrangement.frames[i];
        Gtk::Allocation allocation(int(std::round(frame.x)), int(std::round(frame.y)),
                                   int(std::round(frame.width)), int(std::round(frame.height)));
        const_cast<Gtk::Widget*>(children[i])->size_allocate(allocation, -1);
    }
}

}  // namespace quelvo
