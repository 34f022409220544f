#pragma once

#include <gtkmm.h>

#include <functional>

#include "views/organizationviews/OrganizationGameActions.hpp"

namespace quelvo {

// One game of the schedule: a plain row with its title, its details and a check while it is
// the selected game, and under the selected game its action block.
class OrganizationGameEntry : public Gtk::Box {
  public:
    OrganizationGameEntry(const QuelvoOrganizationGame& game, bool selected,
                          std::function<void()> select);

    // Places the selected game's action block under its row.
    void showActions(std::unique_ptr<OrganizationGameActions> actions);

  private:
    Gtk::Button row_;
    Gtk::Box content_{Gtk::Orientation::HORIZONTAL, 6};
    Gtk::Box lines_{Gtk::Orientation::VERTICAL, 3};
    Gtk::Image check_;
    std::unique_ptr<OrganizationGameActions> actions_;
};

}  // namespace quelvo
