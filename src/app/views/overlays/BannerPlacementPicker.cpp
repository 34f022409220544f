/*
 * Offers one cell for each banner position and lights the one where the banner stands. A click
 * only tells the model; the cells change when the model's banner does, through refresh().
 */
#include "views/overlays/BannerPlacementPicker.hpp"

#include <string>

#include "base/Text.hpp"
#include "model/BannerState.hpp"
#include "views/components/ModelWatch.hpp"

namespace quelvo {

namespace {

std::string titleOf(BroadcastBanner::Position position) {
    return std::string(title(position));
}

}  // namespace

BannerPlacementPicker::BannerPlacementPicker(BannerState& banner)
    : Gtk::Box(Gtk::Orientation::VERTICAL, 8), banner_(banner) {
    stylePlacementMap(*this, "Banner position");
    for (BroadcastBanner::Position position : allBannerPositions) {
        // The position's numeric value is the index into cells_, the same one that cell() uses.
        auto& cell = cells_[std::size_t(position)];
        cell = std::make_unique<PlacementCell>("Banner " + titleOf(position), 22);
        cell->signal_clicked().connect(
            [this, position] { banner_.selectBannerPosition(position); });
        append(*cell);
    }
    refreshOn(sigc::mem_fun(*this, &BannerPlacementPicker::refresh), banner.banner());
    refresh();
}

// The flag alone lights a cell: a shown banner without text still stands there.
void BannerPlacementPicker::refresh() {
    const BroadcastBanner& banner = banner_.banner().get();
    for (BroadcastBanner::Position position : allBannerPositions) {
        // With the banner shown at one position, that cell offers to hide it and the other offers
        // to show it there. A hidden banner lights neither.
        const bool on = banner.visible && banner.position == position;
        cell(position).show(
            on, on ? "Hide banner" : "Show banner at " + text::lowercased(titleOf(position)));
    }
}

}  // namespace quelvo
