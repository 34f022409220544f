#pragma once

#include <gtkmm.h>

#include <functional>

#include "outputs/RecordingStorage.hpp"

namespace quelvo {

// One saved broadcast in the storage sheet: its tick, title, date and size, why it is protected,
// and the link that shows its folder in the file manager.
class StoredBroadcastRow final : public Gtk::Box {
  public:
    struct Actions {
        std::function<void(bool)> ticked;
        std::function<void()> showFiles;
    };

    StoredBroadcastRow(const StoredBroadcast& broadcast, Actions actions);

    // A protected entry can never be ticked, whatever `tickable` says.
    void update(bool ticked, bool tickable);

  private:
    bool protected_;
    Actions actions_;
    Gtk::CheckButton tick_;
    Gtk::Box text_{Gtk::Orientation::VERTICAL, 4};
    Gtk::Label title_;
    Gtk::Label detail_;
    Gtk::Label reason_;
    Gtk::Box spacer_;
    Gtk::Button showFiles_{"Show files"};
    bool updating_ = false;
};

}  // namespace quelvo
