#pragma once

#include <gtkmm.h>

#include <memory>

namespace quelvo {

// A sheet's window: the content on the window's dark background; Escape closes it like the
// window's own close button. The window is titled by the sheet's heading, its first text, so
// that a task switcher and a screen reader name it.
class ModalSheet : public Gtk::Window {
  public:
    explicit ModalSheet(std::unique_ptr<Gtk::Widget> content);
    Gtk::Widget& content() { return *content_; }

  private:
    void followHeading();

    std::unique_ptr<Gtk::Widget> content_;
    Gtk::Label* heading_ = nullptr;
};

}  // namespace quelvo
