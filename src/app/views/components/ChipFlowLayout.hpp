#pragma once

#include <gtkmm.h>

#include <vector>

namespace quelvo {

// Lays its widget's children out in rows that wrap at the available width, each child at its
// own size for that width, rows and neighbours `spacing` apart; nothing is stretched or
// centred. A flow box would line the children up in columns instead.
class ChipFlowLayout : public Gtk::LayoutManager {
  public:
    // The width rows break at when the parent asks without one.
    static constexpr double unspecifiedWidth = 600;

    struct Size {
        double width = 0;
        double height = 0;
        bool operator==(const Size&) const = default;
    };
    struct Frame {
        double x = 0;
        double y = 0;
        double width = 0;
        double height = 0;
        bool operator==(const Frame&) const = default;
    };
    struct Arrangement {
        Size size;
        std::vector<Frame> frames;
    };

    static Glib::RefPtr<ChipFlowLayout> create(double spacing);

    // The frames of items of these sizes, each measured against the whole `width` (at least 1),
    // and the size they cover.
    static Arrangement arrange(const std::vector<Size>& items, double width, double spacing);
    // The width a layout works with: `width` raised to 1, or the unspecified width for none (-1).
    static double availableWidth(double width);

  protected:
    explicit ChipFlowLayout(double spacing);

    Gtk::SizeRequestMode get_request_mode_vfunc(const Gtk::Widget& widget) const override;
    void measure_vfunc(const Gtk::Widget& widget, Gtk::Orientation orientation, int for_size,
                       int& minimum, int& natural, int& minimum_baseline,
                       int& natural_baseline) const override;
    void allocate_vfunc(const Gtk::Widget& widget, int width, int height, int baseline) override;

  private:
    // Each shown child's size for a proposal of `width` and any height.
    static std::vector<Size> measureChildren(const Gtk::Widget& widget, double width);

    double spacing_;
};

}  // namespace quelvo
