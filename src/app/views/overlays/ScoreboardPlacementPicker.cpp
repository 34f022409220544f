/*
 * Builds six cells in two rows of three and draws them from two bindings, the place and the on/off
 * flag. A click hands both bindings to clickPlacement. The picker keeps no copy of either value,
 * so show has to run again after one of them changes elsewhere.
 */
#include "views/overlays/ScoreboardPlacementPicker.hpp"

#include <string>

#include "views/overlays/PlacementClick.hpp"

namespace quelvo {

namespace {

std::string titleOf(ScoreboardPlacement placement) {
    return std::string(title(placement));
}

}  // namespace

ScoreboardPlacementPicker::ScoreboardPlacementPicker(ViewBinding<ScoreboardPlacement> selection,
                                                     ViewBinding<bool> isEnabled,
                                                     std::function<void()> onSelect)
    : Gtk::Box(Gtk::Orientation::VERTICAL, 0),
      selection_(std::move(selection)),
      isEnabled_(std::move(isEnabled)),
      onSelect_(std::move(onSelect)) {
    stylePlacementMap(*this, "Scoreboard position");
    for (ScoreboardPlacement placement : allScoreboardPlacements) {
        // The enum value is the index into the array of six, and all cells must exist before row
        // or show fetches them through cell.
        auto& cell = cells_[std::size_t(placement)];
        cell = std::make_unique<PlacementCell>("Scoreboard: " + titleOf(placement), 30);
        cell->signal_clicked().connect(
            [this, placement] { clickPlacement(selection_, isEnabled_, placement, onSelect_); });
    }
    using P = ScoreboardPlacement;
    append(row({P::topLeft, P::topCenter, P::topRight}));
    append(row({P::bottomLeft, P::bottomCenter, P::bottomRight}));
    show();
}

Gtk::Box& ScoreboardPlacementPicker::row(std::array<ScoreboardPlacement, 3> placements) {
    auto& row = *Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 10);
    // Equal widths keep the top and bottom cells in line as columns.
    row.set_homogeneous(true);
    for (ScoreboardPlacement placement : placements) row.append(cell(placement));
    return row;
}

void ScoreboardPlacementPicker::show() {
    const bool enabled = isEnabled_.get();
    const ScoreboardPlacement selected = selection_.get();
    for (ScoreboardPlacement placement : allScoreboardPlacements) {
        // A hidden scoreboard lights no cell, though its place is kept: with topLeft selected and
        // enabled false, topLeft too offers to show the board.
        const bool on = enabled && selected == placement;
        cell(placement).show(on, on ? "Hide scoreboard" : "Show scoreboard: " + titleOf(placement));
    }
}

}  // namespace quelvo
