/*
 * Lays out the corner buttons in two rows and lets a press show, move or hide the inset. press()
 * writes to the two bindings and then calls onSelect_, but does not redraw. The marks, tooltips
 * and accessible state change when show() next reads the bindings, so the owner has to call it
 * after a change.
 */
#include "window/PiPPlacementPicker.hpp"

#include <string>

#include "style/QuelvoSymbols.hpp"
#include "window/Accessibility.hpp"
#include "window/TileParts.hpp"

namespace quelvo {

namespace {

std::string titleOf(PiPCorner corner) {
    return std::string(EnumRows<PiPCorner>::table[corner].title);
}

}  // namespace

PiPPlacementPicker::PiPPlacementPicker(ViewBinding<PiPCorner> selection,
                                       ViewBinding<bool> isEnabled, std::function<void()> onSelect)
    : Gtk::Box(Gtk::Orientation::VERTICAL, 0),
      selection_(std::move(selection)),
      isEnabled_(std::move(isEnabled)),
      onSelect_(std::move(onSelect)) {
    add_css_class("quelvo-pip-picker");
    set_hexpand(true);
    Accessibility::label(*this, "PiP position");
    for (PiPCorner corner : allPiPCorners) {
        // The corner's enum value is the index of its cell and its mark, so the values must stay
        // within both arrays.
        Gtk::Button& cell = cells_[std::size_t(corner)];
        Gtk::Image& check = checks_[std::size_t(corner)];
        check.set_from_icon_name(QuelvoSymbols::iconName("checkmark"));
        cell.set_child(check);
        cell.add_css_class("quelvo-pip-cell");
        cell.set_hexpand(true);
        cell.set_size_request(-1, 30);
        Accessibility::label(cell, "PiP: " + titleOf(corner));
        cell.signal_clicked().connect([this, corner] { press(corner); });
    }
    append(row(PiPCorner::topLeft, PiPCorner::topRight));
    append(row(PiPCorner::bottomLeft, PiPCorner::bottomRight));
    // Starts with enabling refused: the cells are insensitive unless the inset is already shown.
    show(false);
}

Gtk::Box& PiPPlacementPicker::row(PiPCorner leading, PiPCorner trailing) {
    auto& row = *Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 8);
    auto& gap = *Gtk::make_managed<Gtk::Box>();
    gap.set_hexpand(true);
    row.append(cells_[std::size_t(leading)]);
    row.append(gap);
    row.append(cells_[std::size_t(trailing)]);
    return row;
}

void PiPPlacementPicker::show(bool canEnable) {
    const bool enabled = isEnabled_.get();
    const PiPCorner selected = selection_.get();
    for (PiPCorner corner : allPiPCorners) {
        Gtk::Button& cell = cells_[std::size_t(corner)];
        const bool on = enabled && selected == corner;
        checks_[std::size_t(corner)].set_visible(on);
        TileParts::mark(cell, "on", on);
        // A shown inset can be moved or hidden even when canEnable is false; a hidden one needs
        // canEnable to be brought back.
        cell.set_sensitive(enabled || canEnable);
        cell.set_tooltip_text(on ? "Hide PiP" : "Show PiP: " + titleOf(corner));
        Accessibility::value(cell, on ? "Selected" : "Not selected");
        Accessibility::selected(cell, on);
    }
}

// Moving a shown inset writes the corner first and then the visibility again.
void PiPPlacementPicker::press(PiPCorner corner) {
    // With the inset shown at topLeft, pressing topLeft hides it and keeps that corner stored,
    // while pressing bottomRight stores bottomRight and leaves the inset shown.
    const bool on = isEnabled_.get() && selection_.get() == corner;
    if (on) {
        isEnabled_.set(false);
    } else {
        selection_.set(corner);
        isEnabled_.set(true);
    }
    onSelect_();
}

}  // namespace quelvo
