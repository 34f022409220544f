#pragma once

#include <gtkmm.h>

#include <functional>
#include <memory>

namespace quelvo {

// Shows its child where it lies but leaves out the child's top part, for drawing and for the
// pointer alike: content that scrolls past a view laid over it ends at an edge above that view
// instead of passing under it.
class TopClip : public Gtk::Widget {
  public:
    // `hiddenHeight` answers, at each allocation, how much of the top to leave out; a change in
    // its answer needs a queued allocation.
    TopClip(Gtk::Widget& child, std::function<int(TopClip&)> hiddenHeight);
    ~TopClip() override;

  protected:
    Gtk::SizeRequestMode get_request_mode_vfunc() const override;
    void measure_vfunc(Gtk::Orientation orientation, int forSize, int& minimum, int& natural,
                       int& minimumBaseline, int& naturalBaseline) const override;
    void size_allocate_vfunc(int width, int height, int baseline) override;

  private:
    class Window;

    std::unique_ptr<Window> window_;
    std::function<int(TopClip&)> hiddenHeight_;
};

}  // namespace quelvo
