#pragma once

#include <gtkmm.h>

#include <functional>
#include <memory>

namespace quelvo {

// Shows its child where it lies but leaves out the child's top part, for drawing and for the
// pointer alike: content that scrolls past a view laid over it ends at an edge above that view
// instead of passing under it. The child can also be held lower than it lies, so that a part of
// it stays below that edge; what is then held past the clip's own bottom is left out too.
class TopClip : public Gtk::Widget {
  public:
    struct Band {
        // How much of the top to leave out.
        int hidden = 0;
        // How far below its place the child is drawn.
        int lowered = 0;
    };
    // `band` answers at each allocation; a change in its answer needs a queued allocation.
    TopClip(Gtk::Widget& child, std::function<Band(TopClip&)> band);
    ~TopClip() override;

  protected:
    Gtk::SizeRequestMode get_request_mode_vfunc() const override;
    void measure_vfunc(Gtk::Orientation orientation, int forSize, int& minimum, int& natural,
                       int& minimumBaseline, int& naturalBaseline) const override;
    void size_allocate_vfunc(int width, int height, int baseline) override;

  private:
    class Window;

    std::unique_ptr<Window> window_;
    std::function<Band(TopClip&)> band_;
};

}  // namespace quelvo
