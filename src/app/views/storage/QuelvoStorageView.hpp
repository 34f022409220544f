#pragma once

#include <gtkmm.h>

#include <functional>
#include <memory>
#include <vector>

#include "views/storage/StorageSelection.hpp"
#include "views/storage/StoredBroadcastRow.hpp"

namespace quelvo {

class BroadcastHealthHistory;
class BroadcastState;
class ClipSlots;
class ContentControls;
class DesktopOpening;
class OutputControl;
class PreflightChecks;
class ProgramControl;
class RecordingStorageState;
class StorageCleanup;
class WallClock;

// The "Recording storage" sheet: the free space, the saved broadcasts with their ticks, and the
// move of the ticked ones to the Trash after a confirmation. Files are touched only through the
// model; the sheet itself only reveals folders.
class QuelvoStorageView final : public Gtk::Box {
  public:
    // The parts whose changes may set or lift the block on cleaning up.
    struct Blockers {
        const BroadcastState& broadcast;
        const ProgramControl& program;
        const OutputControl& output;
        const PreflightChecks& checks;
        const ClipSlots& clips;
        const ContentControls& content;
        const BroadcastHealthHistory& healthHistory;
    };

    // The file manager, which the model opens.
    // `clock` dates "older than 30 days"; `dismiss` closes the sheet; the presenter supplies it.
    QuelvoStorageView(const RecordingStorageState& storage, StorageCleanup& cleanup,
                      const WallClock& clock, const Blockers& blockers, DesktopOpening& desktop,
                      bool scanOnAppear, std::function<void()> dismiss);
    ~QuelvoStorageView() override;

    // The confirmation while it is shown.
    Gtk::MessageDialog* confirmation() const { return confirmation_.get(); }

  private:
    void buildHeader();
    void buildSpaceRows();
    void buildLinks();
    void buildList();
    void buildFooter();
    void watchModel(const Blockers& blockers);
    void appear();
    void rebuildRows();
    void refresh();
    void confirmTrash();
    void answerConfirmation(int response);

    const RecordingStorageState& storage_;
    StorageCleanup& cleanup_;
    const WallClock& clock_;
    DesktopOpening& desktop_;
    bool scanOnAppear_;
    std::function<void()> dismiss_;
    StorageSelection selected_;
    std::vector<StoredBroadcast> pendingTrash_;

    Gtk::Button done_{"Done"};
    Gtk::Label space_;
    Gtk::Button refresh_{"Refresh"};
    Gtk::Button openFolder_;
    Gtk::Button selectOld_{"Select completed · older than 30 days"};
    Gtk::Label blocked_;
    Gtk::Label scanError_;
    Gtk::ScrolledWindow scroller_;
    Gtk::Box list_{Gtk::Orientation::VERTICAL, 10};
    Gtk::Box inspecting_{Gtk::Orientation::HORIZONTAL, 8};
    Gtk::Spinner spinner_;
    Gtk::Label empty_{"No Quelvo broadcast folders found."};
    std::vector<std::unique_ptr<StoredBroadcastRow>> rows_;
    Gtk::Label actionMessage_;
    Gtk::Label summary_;
    Gtk::Button clearSelection_{"Clear selection"};
    Gtk::Button moveToTrash_{"Move to Trash…"};
    std::unique_ptr<Gtk::MessageDialog> confirmation_;
};

}  // namespace quelvo
