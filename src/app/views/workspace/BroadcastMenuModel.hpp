#pragma once

#include <gtkmm.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "model/BroadcastMenuContents.hpp"

namespace quelvo {

// The broadcast command list as a menu: one action per command in `group`, and the menu model
// rebuilt only when its items or titles change.
class BroadcastMenuModel {
  public:
    using Perform = std::function<void(BroadcastMenuCommand)>;

    // Adds the actions to `actions`, named for `group` ("app", or a widget's own group).
    BroadcastMenuModel(Gio::ActionMap& actions, std::string group, Perform perform);

    Glib::RefPtr<Gio::Menu> menu() const { return menu_; }
    void show(std::vector<BroadcastMenuItem> items);
    bool enabled(BroadcastMenuCommand command) const;

  private:
    void fill();

    std::string group_;
    Glib::RefPtr<Gio::Menu> menu_ = Gio::Menu::create();
    std::map<BroadcastMenuCommand, Glib::RefPtr<Gio::SimpleAction>> actions_;
    // As last shown, with the enabling left out.
    std::vector<BroadcastMenuItem> shown_;
};

}  // namespace quelvo
