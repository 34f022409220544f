#pragma once

#include <gtkmm.h>

#include "views/monitor/ClipThumbnails.hpp"
#include "views/monitor/MonitorMediaTile.hpp"

namespace quelvo {

class BroadcastState;
class ClipSlots;
class ProgramControl;

// One clip slot of the media row: a click plays or stops its clip, or opens the file panel while
// it is empty; a right-click offers to load, replace or remove the clip; one local file dropped
// on it is imported into it.
class MonitorClipTile : public MonitorMediaTile {
  public:
    MonitorClipTile(const ProgramControl& program, const BroadcastState& broadcast,
                    ClipSlots& clips, int slot, ClipThumbnails& thumbnails);
    ~MonitorClipTile() override;

    // Opens the file panel for this slot.
    void chooseFile();
    void refresh();

    int slot() const { return slot_; }
    bool targeted() const { return targeted_; }
    const MediaTileState& state() const { return state_; }
    Glib::RefPtr<Gtk::DropTarget> dropTarget() { return drop_; }
    Gtk::PopoverMenu& contextMenu() { return menu_; }
    // The two commands of the context menu.
    Glib::RefPtr<Gio::SimpleAction> loadAction() { return load_; }
    Glib::RefPtr<Gio::SimpleAction> removeAction() { return remove_; }

  private:
    void buildContextMenu();
    bool acceptDrop(const Glib::ValueBase& value);
    void showTargeted(bool on);
    void requestImage();

    const ProgramControl& program_;
    const BroadcastState& broadcast_;
    ClipSlots& clips_;
    int slot_;
    ClipThumbnails& thumbnails_;
    MediaTileState state_;
    bool targeted_ = false;
    Glib::RefPtr<Gtk::DropTarget> drop_;
    Glib::RefPtr<Gio::SimpleActionGroup> actions_ = Gio::SimpleActionGroup::create();
    Glib::RefPtr<Gio::SimpleAction> load_;
    Glib::RefPtr<Gio::SimpleAction> remove_;
    Glib::RefPtr<Gio::Menu> items_ = Gio::Menu::create();
    Gtk::PopoverMenu menu_;
    // The image being shown, so that a late picture of a replaced clip is dropped.
    std::optional<std::filesystem::path> imageFile_;
};

}  // namespace quelvo
