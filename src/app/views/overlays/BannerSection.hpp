#pragma once

#include <gtkmm.h>

#include "model/QuelvoModel.hpp"
#include "model/presentation/WorkspaceViewState.hpp"
#include "views/overlays/BannerControls.hpp"
#include "views/overlays/OverlayDisclosureRow.hpp"

namespace quelvo {

// The banners row of the overlay controls: where the banner is on air and, while its editor is
// open, the banner's controls.
class BannerSection : public Gtk::Box {
  public:
    BannerSection(QuelvoModel& model, WorkspaceViewState& view);

    OverlayDisclosureRow& row() { return row_; }
    BannerControls& controls() { return controls_; }

  private:
    void refresh();

    QuelvoModel& model_;
    WorkspaceViewState& view_;
    OverlayDisclosureRow row_;
    BannerControls controls_;
};

}  // namespace quelvo
