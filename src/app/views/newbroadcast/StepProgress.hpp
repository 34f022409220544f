#pragma once

#include <gtkmm.h>

#include <array>

#include "model/NewBroadcastFlow.hpp"

namespace quelvo {

// The create route's four steps: back to any step done, never ahead.
class StepProgress : public Gtk::Box {
  public:
    explicit StepProgress(NewBroadcastFlow& flow);

    Gtk::Button& stepButton(BroadcastSetupDraft::Step step) {
        return buttons_[static_cast<std::size_t>(step)];
    }

  private:
    void refresh();

    NewBroadcastFlow& flow_;
    std::array<Gtk::Button, 4> buttons_;
    std::array<Gtk::Image, 4> icons_;
};

}  // namespace quelvo
