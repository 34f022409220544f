#pragma once

#include <gtkmm.h>

namespace quelvo {

// An empty area as tall as a 16:9 picture of the width it is given: the ground a monitor's
// picture and captions lie over. The height follows the allocated width one layout later,
// which keeps the widget's size requests independent of width, as GTK expects.
class PictureArea : public Gtk::Widget {
  public:
    PictureArea();
    ~PictureArea() override;
    int pictureHeight() const { return height_; }
    // After the height followed a new width.
    sigc::signal<void()>& signalResized() { return resized_; }

  protected:
    void measure_vfunc(Gtk::Orientation orientation, int forSize, int& minimum, int& natural,
                       int& minimumBaseline, int& naturalBaseline) const override;
    void size_allocate_vfunc(int width, int height, int baseline) override;

  private:
    void resize();

    int height_ = 0;
    sigc::connection pending_;
    sigc::signal<void()> resized_;
};

}  // namespace quelvo
