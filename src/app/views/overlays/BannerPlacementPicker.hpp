#pragma once

#include <gtkmm.h>

#include <array>
#include <memory>

#include "graphics/BroadcastBanner.hpp"
#include "views/overlays/PlacementCell.hpp"

namespace quelvo {

class BannerState;

// The banner's map of the program frame, a cell for the top and one for the bottom. Every
// click goes to the model, which shows, moves or hides the banner on air.
class BannerPlacementPicker : public Gtk::Box {
  public:
    explicit BannerPlacementPicker(BannerState& banner);

    PlacementCell& cell(BroadcastBanner::Position position) {
        return *cells_[std::size_t(position)];
    }

  private:
    void refresh();

    BannerState& banner_;
    std::array<std::unique_ptr<PlacementCell>, 2> cells_;
};

}  // namespace quelvo
