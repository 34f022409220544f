#pragma once

#include <gtkmm.h>

#include <vector>

#include "model/BroadcastMenuContents.hpp"

namespace quelvo {

// The broadcast command list as a menu whose items name the main window's broadcast actions
// (`win.run-checks`, …): the action greys an item, and the menu model is rebuilt only when its
// items or titles change.
class BroadcastMenuModel {
  public:
    Glib::RefPtr<Gio::Menu> menu() const { return menu_; }
    void show(std::vector<BroadcastMenuItem> items);

  private:
    void fill();

    Glib::RefPtr<Gio::Menu> menu_ = Gio::Menu::create();
    // As last shown, with the enabling left out.
    std::vector<BroadcastMenuItem> shown_;
};

}  // namespace quelvo
