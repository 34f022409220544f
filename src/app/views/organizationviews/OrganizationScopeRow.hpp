#pragma once

#include <gtkmm.h>

#include <functional>

#include "organization/QuelvoOrganizationScope.hpp"

namespace quelvo {

// One connected school or team: a plain row with its name, checked while it is the chosen one.
class OrganizationScopeRow : public Gtk::Button {
  public:
    OrganizationScopeRow(const QuelvoOrganizationScope& scope, bool selected,
                         std::function<void()> choose);

  private:
    Gtk::Box content_{Gtk::Orientation::HORIZONTAL, 8};
    Gtk::Image symbol_;
    Gtk::Label name_;
    Gtk::Image check_;
};

}  // namespace quelvo
