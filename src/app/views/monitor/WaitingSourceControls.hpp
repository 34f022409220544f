#pragma once

#include <gtkmm.h>

#include <memory>
#include <vector>

#include "graphics/BreakMessage.hpp"
#include "views/components/SourceSelectionChip.hpp"

namespace quelvo {

class BroadcastState;
class ContentControls;

// The choice of the message the built-in waiting screen shows, one chip per message, at the
// foot of the sources card.
class WaitingSourceControls : public Gtk::Box {
  public:
    WaitingSourceControls(const BroadcastState& broadcast, ContentControls& content);

    Gtk::Box& chips() { return chips_; }
    SourceSelectionChip& chip(BreakMessage message);

  private:
    void refresh();
    void choose(BreakMessage message);

    const BroadcastState& broadcast_;
    ContentControls& content_;
    Gtk::Box chips_;
    std::vector<std::unique_ptr<SourceSelectionChip>> buttons_;
};

}  // namespace quelvo
