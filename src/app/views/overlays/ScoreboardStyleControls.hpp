#pragma once

#include <gtkmm.h>

namespace quelvo {

class ContentControls;

// "Style" and a menu of the scoreboard's looks for the current sport, the current one checked,
// with a way back to the sport's defaults. Every choice goes on air at once, the current one too.
class ScoreboardStyleControls : public Gtk::Box {
  public:
    static constexpr const char* actionGroup = "scoreboard";
    static constexpr const char* styleAction = "scoreboard.style";
    static constexpr const char* defaultsAction = "scoreboard.defaults";
    static constexpr const char* defaultsTitle = "Use sport defaults";

    explicit ScoreboardStyleControls(ContentControls& content);

    Gtk::MenuButton& menu() { return menu_; }
    // The checked style's raw name, as the menu shows it.
    Glib::ustring checkedStyle() const;

  private:
    void refresh();
    void choose(const Glib::VariantBase& style);

    ContentControls& content_;
    Gtk::Label label_{"Style"};
    Gtk::Box spacer_;
    Gtk::MenuButton menu_;
    Glib::RefPtr<Gio::SimpleAction> style_;
};

}  // namespace quelvo
