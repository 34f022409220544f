#pragma once

#include <gtkmm.h>

#include <array>
#include <memory>
#include <vector>

#include "views/overlays/BannerColorButton.hpp"
#include "views/overlays/BannerLogoButton.hpp"
#include "views/overlays/BannerPlacementPicker.hpp"

namespace quelvo {

class BannerState;
class BroadcastState;
class ContentControls;

// The banner's editor: where it stands and whether it shows, its two lines, its background
// colour and the home team's logo. Typed text reaches the air after a pause; the rest at once.
class BannerControls : public Gtk::Box {
  public:
    BannerControls(BannerState& banner, const ContentControls& content,
                   const BroadcastState& broadcast);

    BannerPlacementPicker& picker() { return picker_; }
    Gtk::Entry& line1() { return line1_; }
    Gtk::Entry& line2() { return line2_; }
    BannerColorButton& color(ScoreboardColorChoice choice) { return *colors_[std::size_t(choice)]; }
    // The colour buttons shown now, in order.
    const std::vector<ScoreboardColorChoice>& listedColors() const { return listed_; }
    BannerLogoButton& logo() { return logo_; }

  private:
    void buildLine(Gtk::Entry& entry, const char* placeholder, const char* name,
                   std::string BroadcastBanner::*line);
    void edited(Gtk::Entry& entry, std::string BroadcastBanner::*line);
    void refreshLines();
    void refreshStyle();
    void listColors(const std::vector<ScoreboardColorChoice>& choices);

    BannerState& banner_;
    const ContentControls& content_;
    BannerPlacementPicker picker_;
    Gtk::Entry line1_;
    Gtk::Entry line2_;
    Gtk::Box swatches_{Gtk::Orientation::HORIZONTAL, 8};
    std::array<std::unique_ptr<BannerColorButton>, 5> colors_;
    std::vector<ScoreboardColorChoice> listed_;
    BannerLogoButton logo_;
    // Set while the fields are written from the model, whose text must not go back to it.
    bool updating_ = false;
};

}  // namespace quelvo
