#include "views/workspace/TopClip.hpp"

#include <algorithm>

namespace quelvo {

// The visible band: it clips what it draws and what it is picked for to its own box, and lays
// its child out `offset` above that box, so that the child stays in place.
class TopClip::Window : public Gtk::Widget {
  public:
    explicit Window(Gtk::Widget& child) : Glib::ObjectBase("QuelvoTopClipWindow"), child_(child) {
        set_overflow(Gtk::Overflow::HIDDEN);
        child_.set_parent(*this);
    }
    ~Window() override { child_.unparent(); }

    void allocate(int width, int height, int offset) {
        offset_ = offset;
        size_allocate(Gtk::Allocation(0, offset, width, height - offset), -1);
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
        child_.size_allocate(Gtk::Allocation(0, -offset_, width, height + offset_), -1);
    }

  private:
    Gtk::Widget& child_;
    int offset_ = 0;
};

TopClip::TopClip(Gtk::Widget& child, std::function<int(TopClip&)> hiddenHeight)
    : Glib::ObjectBase("QuelvoTopClip"),
      window_(std::make_unique<Window>(child)),
      hiddenHeight_(std::move(hiddenHeight)) {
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
    window_->allocate(width, height, std::clamp(hiddenHeight_(*this), 0, height));
}

}  // namespace quelvo
