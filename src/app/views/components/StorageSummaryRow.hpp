#pragma once

#include <gtkmm.h>

#include <functional>

namespace quelvo {

class RecordingStorageState;

// One line on the recording disk: its free space, orange when short, and the "Storage" link.
class StorageSummaryRow final : public Gtk::Box {
  public:
    StorageSummaryRow(const RecordingStorageState& storage, std::function<void()> open);

  private:
    void refresh();

    const RecordingStorageState& storage_;
    Gtk::Image icon_;
    Gtk::Label space_;
    Gtk::Box spacer_;
    Gtk::Button link_{"Storage"};
};

}  // namespace quelvo
