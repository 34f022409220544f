#pragma once

#include <gtkmm.h>

#include <memory>

namespace quelvo {

// A sheet's window: the content on the window's dark background; Escape closes it like the
// window's own close button.
class ModalSheet : public Gtk::Window {
  public:
    explicit ModalSheet(std::unique_ptr<Gtk::Widget> content);
    Gtk::Widget& content() { return *content_; }

  private:
    std::unique_ptr<Gtk::Widget> content_;
};

}  // namespace quelvo
