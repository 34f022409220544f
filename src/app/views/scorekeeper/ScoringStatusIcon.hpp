#pragma once

#include <gtkmm.h>

#include "model/ScoringAccessStatus.hpp"

namespace quelvo {

// A status symbol in its tone's colour, centred in a 20 by 24 frame that is its whole hit
// area; the title is its accessible name and its tooltip.
class ScoringStatusIcon : public Gtk::Box {
  public:
    ScoringStatusIcon();

    void show(const ScoringAccessStatus::Icon& icon);

  private:
    Gtk::Image symbol_;
    const char* toneClass_ = nullptr;
};

}  // namespace quelvo
