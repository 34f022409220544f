#pragma once

#include <gtkmm.h>

#include <string>

namespace quelvo {

// One cell of a placement map: clear with a thin outline, or lit in the accent with a
// checkmark while its overlay stands there.
class PlacementCell : public Gtk::Button {
  public:
    PlacementCell(const std::string& accessibleLabel, int height);

    void show(bool on, const std::string& tooltip);
    bool lit() const { return check_.get_visible(); }

  private:
    Gtk::Image check_;
};

// The rounded, darkened ground the cells of a map stand on.
void stylePlacementMap(Gtk::Widget& map, const std::string& accessibleLabel);

}  // namespace quelvo
