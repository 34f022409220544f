#pragma once

#include <gtkmm.h>

#include <memory>
#include <vector>

#include "views/monitor/ClipThumbnails.hpp"
#include "views/monitor/MonitorClipTile.hpp"
#include "views/monitor/MonitorMediaTile.hpp"

namespace quelvo {

class BroadcastState;
class ClipSlots;
class ContentControls;
class ProgramControl;

// The last row of the monitor's left column: the waiting-screen tile, which puts the waiting
// screen on program and takes it off, and the four clip slots.
class MonitorMediaRow : public Gtk::Box {
  public:
    MonitorMediaRow(const ProgramControl& program, const BroadcastState& broadcast,
                    ContentControls& content, ClipSlots& clips);

    MonitorMediaTile& waiting() { return waiting_; }
    MonitorClipTile& clip(int slot) { return *clips_.at(std::size_t(slot)); }
    const ClipThumbnails& thumbnails() const { return thumbnails_; }

  private:
    void refreshWaiting();

    const ProgramControl& program_;
    const BroadcastState& broadcast_;
    ContentControls& content_;
    ClipThumbnails thumbnails_;
    MonitorMediaTile waiting_;
    // One per clip slot, in slot order.
    std::vector<std::unique_ptr<MonitorClipTile>> clips_;
};

}  // namespace quelvo
