#include "views/workspace/TopClip.hpp"

#include <algorithm>

namespace quelvo {

// The visible band: it clips what it draws and what it is picked for to its own box, and lays
// its child out `offset` above that box, less what the child is lowered by, so that the child
// stays in place or lower.
class TopClip::Window : public Gtk::Widget {
  public:
    explicit Window(Gtk::Widget& child) : Glib::ObjectBase("QuelvoTopClipWindow"), child_(child) {
        set_overflow(Gtk::Overflow::HIDDEN);
        child_.set_parent(*this);
    }
    ~Window() override { child_.unparent(); }

    void allocate(int width, int height, Band band) {
        band_ = band;
        size_allocate(Gtk::Allocation(0, band.hidden, width, height - band.hidden), -1);
    }

  protected:
    Gtk::SizeRequestMode get_request_mode_vfunc() const override {
        return child_.get_request_mode();
    }
    void measure_vfunc(Gtk::Orientation orientation, int forSize, int& minimum, int& natural,
                       int& minimumBaseline, int& naturalBaseline) const override {
        child_.measure(orientation, forSize, minimum, natural, minimumBaseline, naturalBaseline);
    }
    void size_allocate_vfunc(int width, int height, int) override {
        child_.size_allocate(
            Gtk::Allocation(0, band_.lowered - band_.hidden, width, height + band_.hidden), -1);
    }

  private:
    Gtk::Widget& child_;
    Band band_;
};

TopClip::TopClip(Gtk::Widget& child, std::function<Band(TopClip&)> band)
    : Glib::ObjectBase("QuelvoTopClip"),
      window_(std::make_unique<Window>(child)),
      band_(std::move(band)) {
    window_->set_parent(*this);
}

TopClip::~TopClip() {
    window_->unparent();
}

Gtk::SizeRequestMode TopClip::get_request_mode_vfunc() const {
    return window_->get_request_mode();
}

void TopClip::measure_vfunc(Gtk::Orientation orientation, int forSize, int& minimum, int& natural,
                            int& minimumBaseline, int& naturalBaseline) const {
    window_->measure(orientation, forSize, minimum, natural, minimumBaseline, naturalBaseline);
}

void TopClip::size_allocate_vfunc(int width, int height, int) {
    Band band = band_(*this);
    band.hidden = std::clamp(band.hidden, 0, height);
    band.lowered = std::max(band.lowered, 0);
    window_->allocate(width, height, band);
}

}  // namespace quelvo
