/*
 * Puts a disclosure row above the banner's controls. A click on the row toggles the open editor in
 * the view state, and refresh() reads that state back to expand the row and show the controls.
 */
#include "views/overlays/BannerSection.hpp"

#include "model/BannerState.hpp"
#include "views/components/ModelWatch.hpp"

namespace quelvo {

BannerSection::BannerSection(BannerState& banner, const ContentControls& content,
                             const BroadcastState& broadcast, WorkspaceViewState& view)
    : Gtk::Box(Gtk::Orientation::VERTICAL, 8),
      banner_(banner),
      view_(view),
      row_("Banners", [this] { toggleOverlayEditor(view_, OverlayEditor::banner); }),
      controls_(banner, content, broadcast) {
    append(row_);
    append(controls_);
    refreshOn(sigc::mem_fun(*this, &BannerSection::refresh), view.overlayEditor, banner.banner());
    refresh();
}

// A banner counts as shown only with text to draw.
void BannerSection::refresh() {
    const BroadcastBanner& banner = banner_.banner().get();
    const bool expanded = view_.overlayEditor.get() == OverlayEditor::banner;
    // A banner that is switched on but empty reads "Hidden" here, while its cell in
    // BannerPlacementPicker stays lit.
    row_.show(banner.isVisible() ? std::string(title(banner.position)) : "Hidden", expanded);
    controls_.set_visible(expanded);
}

}  // namespace quelvo
