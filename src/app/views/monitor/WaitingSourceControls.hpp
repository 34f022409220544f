#pragma once

#include <gtkmm.h>

#include <memory>
#include <vector>

#include "graphics/BreakMessage.hpp"
#include "model/QuelvoModel.hpp"
#include "views/components/SourceSelectionChip.hpp"

namespace quelvo {

// The choice of the message the built-in waiting screen shows, one chip per message, at the
// foot of the sources card.
class WaitingSourceControls : public Gtk::Box {
  public:
    explicit WaitingSourceControls(QuelvoModel& model);

    Gtk::Box& chips() { return chips_; }
    SourceSelectionChip& chip(BreakMessage message);

  private:
    void refresh();
    void choose(BreakMessage message);

    QuelvoModel& model_;
    Gtk::Box chips_;
    std::vector<std::unique_ptr<SourceSelectionChip>> buttons_;
};

}  // namespace quelvo
