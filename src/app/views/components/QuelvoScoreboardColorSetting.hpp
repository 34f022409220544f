#pragma once

#include <gtkmm.h>

#include <optional>
#include <string>

namespace quelvo {

class ContentControls;

// The settings row of the product's own scoreboard colour, the one "Quelvo default" stands for:
// a colour well without opacity over the model's stored colour.
class QuelvoScoreboardColorSetting : public Gtk::Box {
  public:
    static constexpr const char* title = "Quelvo scoreboard color";

    explicit QuelvoScoreboardColorSetting(ContentControls& content);

    // "#RRGGBB" of the colour's components rounded to 0...255, halves away from zero; opacity
    // is dropped. None for a colour whose components are not numbers.
    static std::optional<std::string> hexOf(const Gdk::RGBA& colour);

    Gtk::ColorButton& well() { return well_; }

  private:
    void refresh();
    void take();

    ContentControls& content_;
    Gtk::Label label_{title};
    Gtk::Box spacer_;
    Gtk::ColorButton well_;
};

}  // namespace quelvo
