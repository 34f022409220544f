#pragma once

#include <gtkmm.h>

#include <memory>
#include <vector>

#include "model/NewBroadcastFlow.hpp"
#include "views/newbroadcast/RouteCard.hpp"

namespace quelvo {

// "How would you like to begin?": the route cards and the menu of saved local games.
class RouteChoicePage : public Gtk::Box {
  public:
    explicit RouteChoicePage(NewBroadcastFlow& flow);

    Gtk::MenuButton& savedGamesMenu() { return menu_; }
    // The menu's entries, in order.
    const std::vector<Gtk::Button*>& savedGameButtons() const { return entries_; }

  private:
    void refresh();

    NewBroadcastFlow& flow_;
    RouteCard code_;
    RouteCard organization_;
    RouteCard create_;
    Gtk::MenuButton menu_;
    Gtk::Popover popover_;
    Gtk::Box list_{Gtk::Orientation::VERTICAL, 2};
    std::vector<Gtk::Button*> entries_;
};

}  // namespace quelvo
