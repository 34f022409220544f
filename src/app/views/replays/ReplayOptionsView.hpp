#pragma once

#include <gtkmm.h>

#include <array>
#include <functional>
#include <string>

#include "replays/ReplayOptions.hpp"
#include "views/components/ViewBinding.hpp"

namespace quelvo {

// "Next capture": the length and speed of the next replay as two rows of chips. A click reads the
// bound value and writes it back whole, with only its own field changed, also when that chip is
// already chosen.
class ReplayOptionsView : public Gtk::Box {
  public:
    explicit ReplayOptionsView(ViewBinding<ReplayOptions> options);

    // Shows the bound value; writes nothing.
    void refresh();
    Gtk::Button& chip(ReplayOptions::Duration duration);
    Gtk::Button& chip(ReplayOptions::Speed speed);

    // "5s" and "50%": the raw value and its unit, no space.
    static std::string chipText(ReplayOptions::Duration duration);
    static std::string chipText(ReplayOptions::Speed speed);

  private:
    Gtk::Box& row(const char* label);
    Gtk::Button& makeChip(Gtk::Box& row, const std::string& text, std::function<void()> action);
    void choose(ReplayOptions::Duration duration);
    void choose(ReplayOptions::Speed speed);

    ViewBinding<ReplayOptions> options_;
    std::array<Gtk::Button*, 3> durations_{};
    std::array<Gtk::Button*, 3> speeds_{};
};

}  // namespace quelvo
