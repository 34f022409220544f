#pragma once

#include <gtkmm.h>

#include <functional>
#include <memory>
#include <vector>

#include "model/QuelvoModel.hpp"
#include "views/storage/StorageSelection.hpp"
#include "views/storage/StoredBroadcastRow.hpp"

namespace quelvo {

// The "Recording storage" sheet: the free space, the saved broadcasts with their ticks, and the
// move of the ticked ones to the Trash after a confirmation. Files are touched only through the
// model; the sheet itself only reveals folders.
class QuelvoStorageView final : public Gtk::Box {
  public:
    // `dismiss` closes the sheet; the presenter supplies it.
    QuelvoStorageView(QuelvoModel& model, bool scanOnAppear, std::function<void()> dismiss);
    ~QuelvoStorageView() override;

    // The confirmation while it is shown.
    Gtk::MessageDialog* confirmation() const { return confirmation_.get(); }

  private:
    void buildHeader();
    void buildSpaceRows();
    void buildLinks();
    void buildList();
    void buildFooter();
    void watchModel();
    void appear();
    void rebuildRows();
    void refresh();
    void confirmTrash();
    void answerConfirmation(int response);

    QuelvoModel& model_;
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
