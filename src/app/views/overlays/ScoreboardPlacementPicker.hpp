#pragma once

#include <gtkmm.h>

#include <array>
#include <functional>
#include <memory>

#include "graphics/ScoreboardPlacement.hpp"
#include "views/components/ViewBinding.hpp"
#include "views/overlays/PlacementCell.hpp"

namespace quelvo {

// A small map of the program frame with the scoreboard's six places, three across the top and
// three across the bottom: a click on the lit cell hides the scoreboard, any other moves it
// there and shows it. No cell is ever disabled.
class ScoreboardPlacementPicker : public Gtk::Box {
  public:
    ScoreboardPlacementPicker(
        ViewBinding<ScoreboardPlacement> selection, ViewBinding<bool> isEnabled,
        std::function<void()> onSelect = [] {});

    // Draws the cells again from the bindings.
    void show();
    PlacementCell& cell(ScoreboardPlacement placement) { return *cells_[std::size_t(placement)]; }

  private:
    Gtk::Box& row(std::array<ScoreboardPlacement, 3> placements);

    ViewBinding<ScoreboardPlacement> selection_;
    ViewBinding<bool> isEnabled_;
    std::function<void()> onSelect_;
    std::array<std::unique_ptr<PlacementCell>, 6> cells_;
};

}  // namespace quelvo
