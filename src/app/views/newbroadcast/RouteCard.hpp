#pragma once

#include <gtkmm.h>

#include <functional>
#include <string>

namespace quelvo {

// One way into a broadcast: a whole-width button with a symbol, a title and a subtitle.
class RouteCard : public Gtk::Button {
  public:
    RouteCard(const std::string& title, const std::string& subtitle, const char* symbol,
              std::function<void()> action);
};

}  // namespace quelvo
