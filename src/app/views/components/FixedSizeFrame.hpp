#pragma once

#include <gtkmm.h>

namespace quelvo {

// Exactly `width` by `height` whatever its child asks for: a picture larger than the frame is
// drawn to fit inside it instead of widening the view around it.
class FixedSizeFrame : public Gtk::Widget {
  public:
    FixedSizeFrame(int width, int height);
    ~FixedSizeFrame() override;

    // The frame holds at most one child; a new one takes the place of the last.
    void setChild(Gtk::Widget& child);

  protected:
    void measure_vfunc(Gtk::Orientation orientation, int forSize, int& minimum, int& natural,
                       int& minimumBaseline, int& naturalBaseline) const override;
    void size_allocate_vfunc(int width, int height, int baseline) override;

  private:
    int width_;
    int height_;
};

}  // namespace quelvo
