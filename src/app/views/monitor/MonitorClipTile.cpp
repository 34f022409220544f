/*
 * Keeps one clip slot's tile in step with the model. refresh() computes a single state_, has the
 * base class draw it, sets up the context menu and asks for the thumbnail, which arrives later
 * through a callback. Clicks, menu commands and drops act on that stored state and send their
 * requests, with the slot number, to clips_; the tile then changes when a watched value does.
 */
#include "views/monitor/MonitorClipTile.hpp"

#include "model/BroadcastState.hpp"
#include "model/ClipSlots.hpp"
#include "model/ProgramControl.hpp"
#include "views/components/FileDrop.hpp"
#include "views/components/ModelWatch.hpp"
#include "views/components/TileParts.hpp"

namespace quelvo {

MonitorClipTile::MonitorClipTile(const ProgramControl& program, const BroadcastState& broadcast,
                                 ClipSlots& clips, int slot, ClipThumbnails& thumbnails)
    : program_(program),
      broadcast_(broadcast),
      clips_(clips),
      slot_(slot),
      thumbnails_(thumbnails) {
    signal_clicked().connect([this] {
        if (state_.hasClip) {
            clips_.toggleClip(slot_);
        } else {
            chooseFile();
        }
    });
    buildContextMenu();
    drop_ = FileDrop::attach(
        *this, [this](bool hovering) { showTargeted(hovering); },
        [this](const Glib::ValueBase& value) { return acceptDrop(value); });
    refreshOn(sigc::mem_fun(*this, &MonitorClipTile::refresh), program.status(),
              broadcast.updateSessionActive(), clips.clipSlots(), clips.clipImports());
    refresh();
}

MonitorClipTile::~MonitorClipTile() {
    // A popover attached with set_parent() is not removed by its parent, so it must be detached
    // before the tile is finalized.
    menu_.unparent();
}

void MonitorClipTile::buildContextMenu() {
    load_ = actions_->add_action("load", [this] { chooseFile(); });
    remove_ = actions_->add_action("remove", [this] { clips_.removeClip(slot_); });
    insert_action_group("clip", actions_);
    menu_.set_menu_model(items_);
    menu_.set_has_arrow(false);
    menu_.set_parent(*this);
    auto click = Gtk::GestureClick::create();
    click->set_button(GDK_BUTTON_SECONDARY);
    click->signal_pressed().connect([this](int, double x, double y) {
        // A rectangle of 1 by 1 at the click makes the menu point at that spot instead of at the
        // whole tile.
        menu_.set_pointing_to(Gdk::Rectangle(int(x), int(y), 1, 1));
        menu_.popup();
    });
    add_controller(click);
}

void MonitorClipTile::chooseFile() {
    clips_.chooseClipFile(slot_);
}

void MonitorClipTile::refresh() {
    state_ = MediaTileState::clip(program_, broadcast_, clips_, slot_);
    show(state_);
    // An item in a Gio::Menu cannot be relabelled in place, so both are built anew; the actions
    // behind them stay the same objects and only change their enabled flag.
    items_->remove_all();
    items_->append(state_.hasClip ? "Replace clip\u2026" : "Load clip\u2026", "clip.load");
    items_->append("Remove from slot", "clip.remove");
    load_->set_enabled(state_.canLoad);
    remove_->set_enabled(state_.canRemove);
    requestImage();
}

void MonitorClipTile::requestImage() {
    imageFile_ = state_.image;
    // show() has already cleared the old picture here. The unset imageFile_ equals no path, so an
    // answer still under way for a removed clip is ignored too.
    if (!state_.image) return;
    thumbnails_.request(*state_.image, [this, file = *state_.image](Glib::RefPtr<Gdk::Texture> t) {
        if (imageFile_ == file) showImage(t);
    });
}

// One local file on a slot that may change now; anything else is refused and changes nothing.
bool MonitorClipTile::acceptDrop(const Glib::ValueBase& value) {
    if (!state_.acceptsDrop) return false;
    Glib::RefPtr<Gio::File> file = FileDrop::singleFile(value);
    if (!FileDrop::isLocal(file)) return false;
    clips_.loadClip(file->get_path(), slot_);
    return true;
}

void MonitorClipTile::showTargeted(bool on) {
    targeted_ = on;
    TileParts::mark(*this, "drop-targeted", on);
}

}  // namespace quelvo
