#pragma once

#include <gtkmm.h>

namespace quelvo {

// An empty area as tall as a 16:9 picture of its width: the ground a monitor's picture and
// captions lie over.
class PictureArea : public Gtk::Widget {
  public:
    PictureArea();

  protected:
    Gtk::SizeRequestMode get_request_mode_vfunc() const override;
    void measure_vfunc(Gtk::Orientation orientation, int forSize, int& minimum, int& natural,
                       int& minimumBaseline, int& naturalBaseline) const override;
};

}  // namespace quelvo
