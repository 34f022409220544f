#pragma once

#include <gtkmm.h>

#include "model/presentation/WorkspaceViewState.hpp"
#include "views/components/LevelMeter.hpp"
#include "views/components/QuelvoCard.hpp"
#include "views/components/StorageSummaryRow.hpp"

namespace quelvo {

class DesktopOpening;
class ProgramControl;
class RecordingStorageState;

// The "LOCAL ARCHIVE" card: how long the recording runs, the recording disk's space, the level
// of the combined program sound, what a recording holds, and the ways to the stored sessions and
// the recordings folder. Recording itself starts and stops elsewhere.
class RecordingArchivePanel : public QuelvoCard {
  public:
    RecordingArchivePanel(const ProgramControl& program, const RecordingStorageState& storage,
                          DesktopOpening& desktop, WorkspaceViewState& view);

    const Gtk::Label& clock() const { return clock_; }
    const StorageSummaryRow& storageRow() const { return storage_; }
    const LevelMeter& meter() const { return meter_; }
    Gtk::Button& reviewFiles() { return review_; }
    Gtk::Button& openFolder() { return folder_; }

  private:
    Gtk::Box& titleRow();
    Gtk::Box& buttonRow();
    void refresh();

    const ProgramControl& program_;
    DesktopOpening& desktop_;
    WorkspaceViewState& view_;
    Gtk::Label clock_;
    StorageSummaryRow storage_;
    LevelMeter meter_{"Combined program"};
    Gtk::Button review_;
    Gtk::Button folder_;
};

}  // namespace quelvo
