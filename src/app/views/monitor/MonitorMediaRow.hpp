#pragma once

#include <gtkmm.h>

#include <array>
#include <memory>

#include "model/ClipSlots.hpp"
#include "model/QuelvoModel.hpp"
#include "views/monitor/ClipThumbnails.hpp"
#include "views/monitor/MonitorClipTile.hpp"
#include "views/monitor/MonitorMediaTile.hpp"

namespace quelvo {

// The last row of the monitor's left column: the waiting-screen tile, which puts the waiting
// screen on program and takes it off, and the four clip slots.
class MonitorMediaRow : public Gtk::Box {
  public:
    explicit MonitorMediaRow(QuelvoModel& model);

    MonitorMediaTile& waiting() { return waiting_; }
    MonitorClipTile& clip(int slot) { return *clips_.at(std::size_t(slot)); }
    const ClipThumbnails& thumbnails() const { return thumbnails_; }

  private:
    void refreshWaiting();

    QuelvoModel& model_;
    ClipThumbnails thumbnails_;
    MonitorMediaTile waiting_;
    std::array<std::unique_ptr<MonitorClipTile>, ClipSlots::slotCount> clips_;
};

}  // namespace quelvo
