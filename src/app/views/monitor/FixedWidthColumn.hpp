#pragma once

#include <gtkmm.h>

namespace quelvo {

// A column exactly `width` wide whatever its content asks for: a wide editor inside it wraps
// or ellipsizes within the column instead of taking room from the widgets beside it.
class FixedWidthColumn : public Gtk::Widget {
  public:
    FixedWidthColumn(Gtk::Widget& child, int width);
    ~FixedWidthColumn() override;

  protected:
    Gtk::SizeRequestMode get_request_mode_vfunc() const override;
    void measure_vfunc(Gtk::Orientation orientation, int forSize, int& minimum, int& natural,
                       int& minimumBaseline, int& naturalBaseline) const override;
    void size_allocate_vfunc(int width, int height, int baseline) override;

  private:
    // The child's width: the column's, unless the child cannot be narrower (then it is cut).
    int childWidth() const;

    Gtk::Widget& child_;
    int width_;
};

}  // namespace quelvo
