#pragma once

#include <gtkmm.h>

#include <functional>
#include <memory>
#include <string>

#include "model/Published.hpp"

namespace quelvo {

// A modal window over the anchor's window while `flag` is true; its content is made anew each
// time it opens, and closing it clears the flag.
class FlagSheet : public sigc::trackable {
  public:
    using Content = std::function<std::unique_ptr<Gtk::Widget>()>;

    FlagSheet(Gtk::Widget& anchor, Published<bool>& flag, std::string title, Content content);
    ~FlagSheet();

    Gtk::Window* window() { return window_.get(); }
    Gtk::Widget* content() { return content_.get(); }

  private:
    void follow();
    void open();
    void close();

    Gtk::Widget& anchor_;
    Published<bool>& flag_;
    std::string title_;
    Content make_;
    std::unique_ptr<Gtk::Widget> content_;
    std::unique_ptr<Gtk::Window> window_;
};

}  // namespace quelvo
