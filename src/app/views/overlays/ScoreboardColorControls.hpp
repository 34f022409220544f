#pragma once

#include <gtkmm.h>

#include <array>
#include <memory>
#include <vector>

#include "views/overlays/ColorSwatch.hpp"

namespace quelvo {

class BroadcastState;
class ContentControls;

// The scoreboard's background choices, one row each: the two team colours and the product
// default with a game loaded, the product default and two greys otherwise.
class ScoreboardColorControls : public Gtk::Box {
  public:
    static constexpr const char* availableHelp = "Change scoreboard color";
    static constexpr const char* unavailableHelp =
        "No saved team color is available. Use Quelvo default.";

    ScoreboardColorControls(ContentControls& content, const BroadcastState& broadcast);

    // The row of a choice, whether or not it is listed now.
    Gtk::Button& row(ScoreboardColorChoice choice) { return rows_[std::size_t(choice)]->button; }
    const ColorSwatch& swatch(ScoreboardColorChoice choice) const {
        return rows_[std::size_t(choice)]->swatch;
    }
    bool checked(ScoreboardColorChoice choice) const {
        return rows_[std::size_t(choice)]->check.get_visible();
    }

  private:
    struct Row {
        explicit Row(ScoreboardColorChoice choice);
        Gtk::Button button;
        Gtk::Box content{Gtk::Orientation::HORIZONTAL, 8};
        ColorSwatch swatch;
        Gtk::Label title;
        Gtk::Box spacer;
        Gtk::Image check;
    };

    void refresh();
    void list(const std::vector<ScoreboardColorChoice>& choices);

    ContentControls& content_;
    std::array<std::unique_ptr<Row>, 5> rows_;
    std::vector<ScoreboardColorChoice> listed_;
};

}  // namespace quelvo
