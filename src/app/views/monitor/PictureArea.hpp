#pragma once

#include <gtkmm.h>

namespace quelvo {

// An empty area as tall as a 16:9 picture of the width it is given: the ground a monitor's
// picture and captions lie over. It asks for its height for each width, so a size change lays it
// out at its new height at once and no frame shows it collapsed.
class PictureArea : public Gtk::Widget {
  public:
    PictureArea();
    ~PictureArea() override;
    // The height of a 16:9 picture `width` wide.
    static int heightFor(int width) { return width > 0 ? width * 9 / 16 : 0; }
    int pictureHeight() const { return heightFor(get_width()); }
    // After the area was laid out at a new width, for what fits its content to it.
    sigc::signal<void()>& signalResized() { return resized_; }

  protected:
    Gtk::SizeRequestMode get_request_mode_vfunc() const override;
    void measure_vfunc(Gtk::Orientation orientation, int forSize, int& minimum, int& natural,
                       int& minimumBaseline, int& naturalBaseline) const override;
    void size_allocate_vfunc(int width, int height, int baseline) override;

  private:
    int width_ = 0;
    sigc::connection pending_;
    sigc::signal<void()> resized_;
};

}  // namespace quelvo
