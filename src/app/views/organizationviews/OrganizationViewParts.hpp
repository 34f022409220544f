#pragma once

#include <gtkmm.h>

#include <functional>
#include <string>

namespace quelvo::OrganizationViewParts {

enum Emphasis { standard, primary, destructive };

// A button that keeps its natural width, enabled or not, running `action` when pressed.
Gtk::Button& button(const std::string& title, Emphasis emphasis, bool enabled,
                    std::function<void()> action);
// A small spinner beside its title.
Gtk::Box& progress(const std::string& title);

}  // namespace quelvo::OrganizationViewParts
