#pragma once

#include <gtkmm.h>

namespace quelvo {

// A tile's one-line caption: a text too wide for its space shrinks, down to 0.7 of its size,
// before it is cut short with an ellipsis.
class TileCaption : public Gtk::Label {
  public:
    static constexpr double minimumScale = 0.7;

    TileCaption();
    ~TileCaption() override;
    double scale() const { return scale_; }

    // The size that lets a text of `natural` width fit in `available`, within the limits.
    static double scaleToFit(int natural, int available);

  protected:
    void size_allocate_vfunc(int width, int height, int baseline) override;

  private:
    static constexpr double scaleStep = 0.01;

    // The largest size within the limits at which the text fits `available`.
    double fittingScale(int available);
    void applyScale();

    double scale_ = 1;
    double wanted_ = 1;
    sigc::connection pending_;
};

}  // namespace quelvo
