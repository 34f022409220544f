#pragma once

#include <gtkmm.h>

#include <array>
#include <functional>
#include <memory>

#include "graphics/PiPCorner.hpp"
#include "views/components/ViewBinding.hpp"
#include "views/overlays/PlacementCell.hpp"

namespace quelvo {

// A small map of the program frame with one cell per corner: a click on the lit cell hides the
// inset, a click on any other moves it there and shows it. Hidden, it can be shown only while
// `canEnable` holds; shown, it can always be moved or hidden.
class PiPPlacementPicker : public Gtk::Box {
  public:
    PiPPlacementPicker(ViewBinding<PiPCorner> selection, ViewBinding<bool> isEnabled,
                       std::function<void()> onSelect);

    // Draws the cells again from the bindings.
    void show(bool canEnable);
    PlacementCell& cell(PiPCorner corner) { return *cells_[std::size_t(corner)]; }

  private:
    Gtk::Box& row(PiPCorner leading, PiPCorner trailing);

    ViewBinding<PiPCorner> selection_;
    ViewBinding<bool> isEnabled_;
    std::function<void()> onSelect_;
    std::array<std::unique_ptr<PlacementCell>, 4> cells_;
};

}  // namespace quelvo
