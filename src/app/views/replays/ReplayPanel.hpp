#pragma once

#include <gtkmm.h>

#include <memory>

#include "model/presentation/ProgramFeeds.hpp"
#include "model/presentation/ReplayPanelState.hpp"
#include "model/presentation/WorkspaceViewState.hpp"
#include "views/replays/ReplayOptionsView.hpp"
#include "views/replays/ReplayPlayerView.hpp"
#include "views/replays/ReplayPreviewSheet.hpp"

namespace quelvo {

class ProgramControl;
class ReplayControls;

// The "REPLAY" section of the monitor card: capture, play, return to live and reset of the
// instant replay, the next capture's options, loading or dropping a clip or still, the local
// preview and the replay's status. Play, return and reset go to the engine directly; the rest
// goes through the model. The panel holds nothing but the window's three replay flags.
class ReplayPanel : public Gtk::Box {
  public:
    ReplayPanel(const ProgramControl& program, ReplayControls& replays, WorkspaceViewState& view,
                const ProgramFeeds& feeds, ReplayPlayerView::Playback playback);
    ~ReplayPanel() override;

    const ReplayPanelState& state() const { return state_; }
    Gtk::Button& optionsButton() { return options_; }
    Gtk::Popover& optionsPopover() { return popover_; }
    ReplayOptionsView& optionsView() { return optionsView_; }
    Gtk::MenuButton& clipMenu() { return clipMenu_; }
    // "replay.load" and "replay.reveal", the clip menu's two items.
    Glib::RefPtr<Gio::SimpleActionGroup> clipActions() { return actions_; }
    Gtk::Button& primary() { return primary_; }
    Gtk::Button& reset() { return reset_; }
    const Gtk::Image& primarySymbol() const { return primarySymbol_; }
    const Gtk::Spinner& spinner() const { return spinner_; }
    const Gtk::Label& caption() const { return caption_; }
    Gtk::Button& previewButton() { return preview_; }
    const Gtk::Label& replayCaption() const { return replayCaption_; }
    Glib::RefPtr<Gtk::DropTarget> dropTarget() { return drop_; }
    // The preview sheet while it is presented.
    ReplayPreviewSheet* previewSheet() { return sheet_.get(); }

  private:
    Gtk::Box& header();
    Gtk::Overlay& box();
    void buildClipMenu();
    void watchDrops();
    void refresh();
    void showThumbnail();
    void followOptionsRequest();
    void followPreviewRequest();
    void presentPreview();
    void closePreview();
    void actPrimary();
    bool acceptDrop(const Glib::ValueBase& value);

    const ProgramControl& program_;
    ReplayControls& replays_;
    WorkspaceViewState& view_;
    const ProgramFeeds& feeds_;
    ReplayPlayerView::Playback playback_;
    ReplayPanelState state_;

    Gtk::Button options_;
    Gtk::Label optionsLabel_;
    Gtk::Popover popover_;
    ReplayOptionsView optionsView_;
    Gtk::MenuButton clipMenu_;
    Glib::RefPtr<Gio::SimpleActionGroup> actions_ = Gio::SimpleActionGroup::create();
    Glib::RefPtr<Gio::SimpleAction> reveal_;
    Gtk::Overlay box_;
    Gtk::Box ground_;
    Gtk::Picture thumbnail_;
    Gtk::Spinner spinner_;
    Gtk::Box buttons_{Gtk::Orientation::HORIZONTAL, 24};
    Gtk::Button primary_;
    Gtk::Image primarySymbol_;
    Gtk::Button reset_;
    Gtk::Label caption_;
    Gtk::Button preview_{"Preview"};
    Gtk::Label replayCaption_;
    Glib::RefPtr<Gtk::DropTarget> drop_;
    std::shared_ptr<ReplayPreviewSheet> sheet_;
};

}  // namespace quelvo
