#pragma once

#include <gtkmm.h>

#include <functional>

namespace quelvo {

class RecordingStorageState;

// One line on the recording disk: its free space, orange when short, and the "Storage" link.
class StorageSummaryRow final : public Gtk::Box {
  public:
    StorageSummaryRow(const RecordingStorageState& storage, std::function<void()> open);
    // The link names the window's action `action`, as the window's other controls do.
    StorageSummaryRow(const RecordingStorageState& storage, const Glib::ustring& action);

  private:
    explicit StorageSummaryRow(const RecordingStorageState& storage);
    void refresh();

    const RecordingStorageState& storage_;
    Gtk::Image icon_;
    Gtk::Label space_;
    Gtk::Box spacer_;
    Gtk::Button link_{"Storage"};
};

}  // namespace quelvo
