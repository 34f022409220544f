#pragma once

#include <gtkmm.h>

#include "model/presentation/WorkspaceViewState.hpp"
#include "views/overlays/BannerControls.hpp"
#include "views/overlays/OverlayDisclosureRow.hpp"

namespace quelvo {

class BannerState;
class BroadcastState;
class ContentControls;

// The banners row of the overlay controls: where the banner is on air and, while its editor is
// open, the banner's controls.
class BannerSection : public Gtk::Box {
  public:
    BannerSection(BannerState& banner, const ContentControls& content,
                  const BroadcastState& broadcast, WorkspaceViewState& view);

    OverlayDisclosureRow& row() { return row_; }
    BannerControls& controls() { return controls_; }

  private:
    void refresh();

    const BannerState& banner_;
    WorkspaceViewState& view_;
    OverlayDisclosureRow row_;
    BannerControls controls_;
};

}  // namespace quelvo
