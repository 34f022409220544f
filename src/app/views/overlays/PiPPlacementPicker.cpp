/*
 * Builds four corner cells in two rows and lights the one the bindings point at. A click goes
 * through clickPlacement(), which writes the bindings and then calls onSelect_; the picker itself
 * redraws its cells only in show().
 */
#include "views/overlays/PiPPlacementPicker.hpp"

#include <string>

#include "views/overlays/PlacementClick.hpp"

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
    stylePlacementMap(*this, "PiP position");
    for (PiPCorner corner : allPiPCorners) {
        // The enum's value is the index, so the four corners must count from 0 to 3. The cells
        // have to exist before row() fetches them.
        auto& cell = cells_[std::size_t(corner)];
        cell = std::make_unique<PlacementCell>("PiP: " + titleOf(corner), 30);
        cell->signal_clicked().connect(
            [this, corner] { clickPlacement(selection_, isEnabled_, corner, onSelect_); });
    }
    append(row(PiPCorner::topLeft, PiPCorner::topRight));
    append(row(PiPCorner::bottomLeft, PiPCorner::bottomRight));
    // Reads both bindings, so they must already work while the picker is being constructed.
    show(false);
}

Gtk::Box& PiPPlacementPicker::row(PiPCorner leading, PiPCorner trailing) {
    auto& row = *Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 8);
    auto& gap = *Gtk::make_managed<Gtk::Box>();
    gap.set_hexpand(true);
    row.append(cell(leading));
    row.append(gap);
    row.append(cell(trailing));
    return row;
}

void PiPPlacementPicker::show(bool canEnable) {
    const bool enabled = isEnabled_.get();
    const PiPCorner selected = selection_.get();
    for (PiPCorner corner : allPiPCorners) {
        // A hidden inset lights no cell, though the selection still remembers its corner.
        const bool on = enabled && selected == corner;
        cell(corner).show(on, on ? "Hide PiP" : "Show PiP: " + titleOf(corner));
        cell(corner).set_sensitive(enabled || canEnable);
    }
}

}  // namespace quelvo
